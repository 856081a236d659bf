#pragma once
// A debug output monitor inside the test: the DBWIN_BUFFER shared memory and its
// two events, as a debugger-less system hands OutputDebugString text to whoever
// listens. One monitor per session can exist, so tests that use it hold the
// ctest lock "DBWIN_BUFFER".

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UniqueHandle.h"

class CDebugOutputListener
{
public:
    //! Starts listening; Error() is empty when that worked.
    CDebugOutputListener();
    ~CDebugOutputListener();
    CDebugOutputListener(const CDebugOutputListener&) = delete;
    CDebugOutputListener& operator=(const CDebugOutputListener&) = delete;

    const std::string& Error() const { return m_strError; }

    //! Everything process dwPid sent since the last call, in order. A marker sent
    //! by that process (our own, or a child's last word) closes the batch, so
    //! "nothing arrived" is known rather than guessed from a timeout.
    bool TakeUntil(DWORD dwPid, const std::string& strMarker, std::vector<std::string>* pTexts,
                   DWORD dwTimeoutMs = 10000);
    //! Sends a fresh marker from this process and takes what came before it.
    bool TakeOwn(std::vector<std::string>* pTexts);
    //! What process dwPid (a child that has ended, say) sent before a fresh
    //! marker of this process: the buffer serves one text at a time, so all
    //! that dwPid sent before the marker was taken in first.
    bool TakeOf(DWORD dwPid, std::vector<std::string>* pTexts);

private:
    struct CText
    {
        DWORD dwPid;
        std::string strText;
    };

    void Listen();
    //! Texts of dwPid before the marker strMarker sent by dwMarkerPid.
    bool TakeBefore(DWORD dwMarkerPid, const std::string& strMarker, DWORD dwPid,
                    std::vector<std::string>* pTexts, DWORD dwTimeoutMs);
    //! Sends a fresh marker from this process; returns it.
    std::string SendMarker();

    std::string m_strError;
    CUniqueHandle m_hMapping;
    CUniqueMappedView m_view;
    CUniqueHandle m_hBufferReady;
    CUniqueHandle m_hDataReady;
    CUniqueHandle m_hStop;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<CText> m_texts;
    unsigned m_cMarkers = 0;
};
