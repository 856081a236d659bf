#pragma once
// The session's debugger output, read as a debugger monitor reads it: the
// DBWIN_BUFFER shared memory, which a sender fills once DBWIN_BUFFER_READY is
// set and announces with DBWIN_DATA_READY. One reader per session can hold the
// buffer; while this one does, every program's OutputDebugString text comes
// here (a debugger attached to a program takes that program's text first).
//
// The reader runs on a thread of its own and never waits for the window: it
// queues each text under a lock and posts the window a notification, and the
// window takes what waits.

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UniqueHandle.h"

struct CDebugText
{
    DWORD dwPid = 0;
    std::wstring strImage; // the sender's image file name, or empty when it could not be read
    std::wstring strText;
};

class CDebugOutputReader
{
public:
    enum class EStart
    {
        Reading,
        HeldByAnother, // another monitor of this session reads the buffer
        Failed,        // the platform refused; the error in *pdwError
    };

    CDebugOutputReader() = default;
    ~CDebugOutputReader() { Stop(); }
    CDebugOutputReader(const CDebugOutputReader&) = delete;
    CDebugOutputReader& operator=(const CDebugOutputReader&) = delete;

    //! Takes the buffer and starts reading; uNotify is posted to hNotify when
    //! texts wait where there were none.
    EStart Start(HWND hNotify, UINT uNotify, DWORD* pdwError);
    //! Stops reading and lets the buffer go, for another monitor to take.
    void Stop();
    bool IsReading() const { return m_thread.joinable(); }
    //! What arrived since the last call, oldest first.
    std::vector<CDebugText> Take();

private:
    void Read();
    void Release();

    CUniqueHandle m_hMapping;
    CUniqueMappedView m_view;
    CUniqueHandle m_hBufferReady;
    CUniqueHandle m_hDataReady;
    CUniqueHandle m_hStop;
    HWND m_hNotify = nullptr;
    UINT m_uNotify = 0;
    std::thread m_thread;

    std::mutex m_mutex;
    std::deque<CDebugText> m_texts;
};
