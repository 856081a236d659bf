#pragma once
// One connection to the query server: found running or started, asked one
// name at a time, closed (which ends the server's run).

#include <windows.h>

#include <string>

#include "QueryStartLock.h"
#include "ServerIdentity.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace ExclHostImpl
{
struct CSessionParameters
{
    DWORD dwStartTimeoutMs = EXCLHOST_DEFAULT_START_TIMEOUT_MS;
    DWORD dwBusyTimeoutMs = EXCLHOST_DEFAULT_BUSY_TIMEOUT_MS;
    DWORD dwReplyTimeoutMs = EXCLHOST_DEFAULT_REPLY_TIMEOUT_MS;
    DWORD dwCloseTimeoutMs = EXCLHOST_DEFAULT_CLOSE_TIMEOUT_MS;
};

class CQuerySession
{
public:
    explicit CQuerySession(const CSessionParameters& params) : m_params(params) {}
    ~CQuerySession() = default;
    CQuerySession(const CQuerySession&) = delete;
    CQuerySession& operator=(const CQuerySession&) = delete;

    //! Connects to the running server, or to one started from pszExclprobePath
    //! (null: none is started). What ExclHostOpenSession documents.
    HRESULT Open(LPCWSTR pszExclprobePath, DWORD* pdwWin32Error);

    //! Whether the machine-wide turn Open used is the "Global\" mutex of a
    //! platform without private namespaces, which any account could make
    //! first (the session is served either way).
    bool UsedFallbackTurn() const { return m_fFallbackTurn; }

    //! After EXCLHOST_E_SERVER_NOT_TRUSTED: the process that held the pipe.
    const CServerIdentity& RefusedServer() const { return m_refusedServer; }

    //! One request and its reply. Any failure of the exchange ends the session.
    HRESULT Query(LPCWSTR pszConnection, HRESULT* phrResult, BOOL* pfFirewallOn);

    //! Closes the pipe and waits for a server this session started.
    HRESULT Close();

private:
    //! Connects in the machine-wide turn of the sessions, *pTurn, which it
    //! leaves held on return unless it was not had in its bound (the session
    //! then went on without it).
    HRESULT Connect(const std::wstring& strImage, CQueryStartLock* pTurn, DWORD* pdwWin32Error);
    HRESULT StartServer(const std::wstring& strImage, DWORD* pdwWin32Error);
    //! Ends the exclprobe this session started, which no one else may ever
    //! connect to once the session has given up on it.
    void EndStartedServer();
    //! One overlapped transfer on the pipe, bounded by what is left of dwDeadline.
    HRESULT Transfer(bool fWrite, BYTE* pb, DWORD cb, ULONGLONG ullDeadline, DWORD* pcbDone);
    HRESULT Exchange(BYTE* pbRequest, BYTE* pbReply, DWORD cb);

    CSessionParameters m_params;
    CUniqueFileHandle m_hPipe;
    CUniqueHandle m_hIoEvent;
    CUniqueHandle m_hServer; // the exclprobe this session started, while it may be the one serving
    CServerIdentity m_refusedServer;
    bool m_fFallbackTurn = false; // the turn is the "Global\" one of a platform without private namespaces
    bool m_fImageChecked = false; // the image is the query server's: it may be started
    bool m_fOver = false;
};
} // namespace ExclHostImpl
