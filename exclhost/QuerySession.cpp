#include "QuerySession.h"

#include <cstring>

#include "LastErrorResult.h"
#include "NameRules.h"
#include "ProgramIdentity.h"
#include "ProgramPath.h"
#include "ProgramStart.h"
#include "QueryPipeProtocol.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
// How often the pipe is looked for while a server starts: a server is up in
// some tens of milliseconds, and an open that fails costs next to nothing.
constexpr DWORD kPollMs = 2;
// While a server that is not ours holds the guard, whether it has gone is
// looked at less often: each look holds the guard's name open for a moment.
constexpr DWORD kGuardPollMs = 20;
// How long one wait for a busy pipe lasts before it is looked at again.
constexpr DWORD kBusyPollMs = 20;
// How long a started server may take to end once its connection is closed or
// it has been ended; it has made nothing that needs longer.
constexpr DWORD kReleaseTimeoutMs = 2000;
// The exit status of an exclprobe the session had to end.
constexpr UINT kEndedExitCode = 0xE0;

DWORD Remaining(ULONGLONG ullDeadline)
{
    const ULONGLONG ullNow = ::GetTickCount64();
    return ullNow >= ullDeadline ? 0 : static_cast<DWORD>(ullDeadline - ullNow);
}

// Whoever holds the pipe's name may identify the host but never act as it.
CUniqueFileHandle OpenPipe()
{
    return CUniqueFileHandle(::CreateFileW(QueryPipe::kName, QueryPipe::kHostAccess, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                           nullptr));
}

// Whether no query server holds its single-instance guard. The look holds
// the name open for a moment, in which a server starting elsewhere takes
// itself for a second instance and exits 0, as if it had lost to this one;
// its session then finds the guard free and starts another.
bool IsGuardFree()
{
    const CUniqueHandle hGuard(::OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceMutexName));
    return !hGuard && ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool IsEndOfConnection(DWORD dwError)
{
    return dwError == ERROR_BROKEN_PIPE || dwError == ERROR_PIPE_NOT_CONNECTED || dwError == ERROR_NO_DATA ||
           dwError == ERROR_HANDLE_EOF;
}
} // namespace

HRESULT CQuerySession::StartServer(const std::wstring& strImage, DWORD* pdwWin32Error)
{
    // Whatever the path names is looked at before it may run: a session
    // starts nothing but the query server.
    if (!m_fImageChecked)
    {
        const HRESULT hr = ProgramIdentity::CheckQueryServer(strImage, pdwWin32Error);
        if (FAILED(hr))
            return hr;
        m_fImageChecked = true;
    }
    return StartProgram(strImage, nullptr, ProgramPath::FolderOf(strImage), &m_hServer, pdwWin32Error);
}

HRESULT CQuerySession::Open(LPCWSTR pszExclprobePath, DWORD* pdwWin32Error)
{
    *pdwWin32Error = 0;
    m_hIoEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_hIoEvent)
        return LastErrorResult(pdwWin32Error);
    std::wstring strImage;
    if (pszExclprobePath)
    {
        const HRESULT hr = ProgramPath::Full(pszExclprobePath, &strImage);
        if (FAILED(hr))
            return StartFailure(Win32ErrorOf(hr), pdwWin32Error);
    }
    // A server of ours that is given up is ended within the turn too, so that
    // no other session can connect to it in the meantime.
    CQueryStartLock turn;
    const HRESULT hr = Connect(strImage, &turn, pdwWin32Error);
    if (FAILED(hr))
    {
        m_hPipe.Reset();
        EndStartedServer();
    }
    return hr;
}

HRESULT CQuerySession::Connect(const std::wstring& strImage, CQueryStartLock* pTurn, DWORD* pdwWin32Error)
{
    const ULONGLONG ullStartDeadline = ::GetTickCount64() + m_params.dwStartTimeoutMs;
    ULONGLONG ullBusyDeadline = 0;
    unsigned cStarts = 0;
    // Every open of the pipe, start and wait for a server happens in this
    // session's turn, which it gives up only to wait while the pipe is busy.
    for (;;)
    {
        // S_FALSE, the turn not had in its bound or not at all, is no
        // failure: the session goes on without it.
        pTurn->Acquire(Remaining(ullStartDeadline));
        m_fFallbackTurn = pTurn->IsFallback();
        m_hPipe = OpenPipe();
        if (m_hPipe)
        {
            // Any program can create the pipe's name first; nothing is asked of it
            // until it has shown itself to be ours.
            const HRESULT hr = ServerIdentity::Check(m_hPipe.Get(), strImage, &m_refusedServer, pdwWin32Error);
            if (SUCCEEDED(hr))
                m_refusedServer = CServerIdentity();
            return hr;
        }
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_PIPE_BUSY)
        {
            // Someone else is the server's client; its run ends when it leaves.
            // Each client that holds it gets the whole bound: the sessions
            // opened together are served one after the other.
            if (ullBusyDeadline == 0)
                ullBusyDeadline = ::GetTickCount64() + m_params.dwBusyTimeoutMs;
            const DWORD dwLeft = Remaining(ullBusyDeadline);
            if (dwLeft == 0)
                return EXCLHOST_E_PIPE_BUSY;
            pTurn->Release();
            // In slices: a server that ends with its client takes its pipe with
            // it, which a wait for a free instance need not notice. The result
            // does not matter: the next open says what the pipe is now.
            ::WaitNamedPipeW(QueryPipe::kName, dwLeft < kBusyPollMs ? dwLeft : kBusyPollMs);
            continue;
        }
        // A pipe whose server is just leaving counts as none. Any other failure
        // (access denied, too many instances) is a server this host cannot use.
        if (dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PIPE_NOT_CONNECTED)
        {
            *pdwWin32Error = dwError;
            return EXCLHOST_E_SERVER_NOT_AVAILABLE;
        }
        // No pipe: no server, one still starting, or one just leaving. The
        // next client that holds one is another's, with a bound of its own.
        ullBusyDeadline = 0;
        if (m_hServer && ::WaitForSingleObject(m_hServer.Get(), 0) == WAIT_OBJECT_0)
        {
            DWORD dwExit = 0;
            if (::GetExitCodeProcess(m_hServer.Get(), &dwExit) && dwExit != 0)
                return EXCLHOST_E_SERVER_ENDED; // it could not serve at all
            // 0 at once: another instance holds the guard, and its pipe may yet come.
            m_hServer.Reset();
        }
        if (Remaining(ullStartDeadline) == 0)
            return EXCLHOST_E_SERVER_NOT_AVAILABLE;
        // One start; a second only when the instance that kept ours out has
        // ended since, so that a guard held without a pipe costs one start.
        if (!m_hServer && !strImage.empty() && (cStarts == 0 || (cStarts == 1 && IsGuardFree())))
        {
            const HRESULT hr = StartServer(strImage, pdwWin32Error);
            if (FAILED(hr))
                return hr;
            ++cStarts;
        }
        // A server of ours that ends meanwhile cuts the wait short.
        if (m_hServer)
            ::WaitForSingleObject(m_hServer.Get(), kPollMs);
        else
            ::Sleep(cStarts == 0 ? kPollMs : kGuardPollMs);
    }
}

void CQuerySession::EndStartedServer()
{
    if (!m_hServer)
        return;
    if (::WaitForSingleObject(m_hServer.Get(), 0) != WAIT_OBJECT_0)
    {
        // Where its pipe is there for us, a connection closed at once ends its
        // run as any client's does; the pipe's server must be that very process.
        bool fReleased = false;
        CUniqueFileHandle hPipe = OpenPipe();
        DWORD dwServerId = 0;
        if (hPipe && ::GetNamedPipeServerProcessId(hPipe.Get(), &dwServerId) &&
            dwServerId == ::GetProcessId(m_hServer.Get()))
        {
            hPipe.Reset();
            fReleased = ::WaitForSingleObject(m_hServer.Get(), kReleaseTimeoutMs) == WAIT_OBJECT_0;
        }
        hPipe.Reset();
        if (!fReleased)
        {
            // Only the process this session started, by its own handle. A failure
            // means it has just ended by itself.
            ::TerminateProcess(m_hServer.Get(), kEndedExitCode);
            // Ended or ending either way; the wait only lets its guard go first.
            ::WaitForSingleObject(m_hServer.Get(), kReleaseTimeoutMs);
        }
    }
    m_hServer.Reset();
}

HRESULT CQuerySession::Transfer(bool fWrite, BYTE* pb, DWORD cb, ULONGLONG ullDeadline, DWORD* pcbDone)
{
    *pcbDone = 0;
    // ReadFile and WriteFile reset the event themselves when they begin.
    OVERLAPPED ov = {};
    ov.hEvent = m_hIoEvent.Get();
    const BOOL fDone = fWrite ? ::WriteFile(m_hPipe.Get(), pb, cb, nullptr, &ov)
                              : ::ReadFile(m_hPipe.Get(), pb, cb, nullptr, &ov);
    if (!fDone)
    {
        const DWORD dwError = ::GetLastError();
        if (dwError != ERROR_IO_PENDING)
            return IsEndOfConnection(dwError) ? EXCLHOST_E_SERVER_ENDED : Win32ErrorResult(dwError);
        if (::WaitForSingleObject(ov.hEvent, Remaining(ullDeadline)) != WAIT_OBJECT_0)
        {
            // The transfer must be over before ov goes out of scope.
            ::CancelIoEx(m_hPipe.Get(), &ov);
            DWORD cbIgnored = 0;
            ::GetOverlappedResult(m_hPipe.Get(), &ov, &cbIgnored, TRUE);
            return EXCLHOST_E_REPLY_TIMEOUT;
        }
    }
    if (!::GetOverlappedResult(m_hPipe.Get(), &ov, pcbDone, FALSE))
    {
        const DWORD dwError = ::GetLastError();
        return IsEndOfConnection(dwError) ? EXCLHOST_E_SERVER_ENDED : Win32ErrorResult(dwError);
    }
    return S_OK;
}

HRESULT CQuerySession::Exchange(BYTE* pbRequest, BYTE* pbReply, DWORD cb)
{
    const ULONGLONG ullDeadline = ::GetTickCount64() + m_params.dwReplyTimeoutMs;
    DWORD cbDone = 0;
    HRESULT hr = Transfer(true, pbRequest, cb, ullDeadline, &cbDone);
    if (FAILED(hr))
        return hr;
    if (cbDone != cb)
        return EXCLHOST_E_SERVER_ENDED;
    // The host's rights do not allow message read mode: the reply comes as
    // bytes, in as many pieces as the pipe hands out.
    DWORD cbGot = 0;
    while (cbGot < cb)
    {
        hr = Transfer(false, pbReply + cbGot, cb - cbGot, ullDeadline, &cbDone);
        if (hr == EXCLHOST_E_SERVER_ENDED && cbGot > 0)
            return EXCLHOST_E_BAD_REPLY; // part of a reply, then the end
        if (FAILED(hr))
            return hr;
        if (cbDone == 0)
            return cbGot > 0 ? EXCLHOST_E_BAD_REPLY : EXCLHOST_E_SERVER_ENDED;
        cbGot += cbDone;
    }
    return S_OK;
}

HRESULT CQuerySession::Query(LPCWSTR pszConnection, HRESULT* phrResult, BOOL* pfFirewallOn)
{
    size_t cch = 0;
    HRESULT hr = NameRules::ForQuery(pszConnection, &cch);
    if (FAILED(hr))
        return hr;
    if (m_fOver)
        return EXCLHOST_E_SESSION_OVER;
    FirewallPipeMessage request = {};
    // A name of all 66 units goes without its NUL; a shorter one has zeros behind it.
    std::memcpy(request.szConnection, pszConnection, cch * sizeof(WCHAR));
    FirewallPipeMessage reply = {};
    hr = Exchange(reinterpret_cast<BYTE*>(&request), reinterpret_cast<BYTE*>(&reply), sizeof(reply));
    if (SUCCEEDED(hr) && std::memcmp(request.szConnection, reply.szConnection, sizeof(reply.szConnection)) != 0)
        hr = EXCLHOST_E_BAD_REPLY;
    if (FAILED(hr))
    {
        m_fOver = true;
        return hr;
    }
    *phrResult = reply.hrResult;
    *pfFirewallOn = reply.bFirewallOn ? TRUE : FALSE;
    return S_OK;
}

HRESULT CQuerySession::Close()
{
    m_hPipe.Reset();
    if (!m_hServer)
        return S_OK;
    const DWORD dwWait = ::WaitForSingleObject(m_hServer.Get(), m_params.dwCloseTimeoutMs);
    m_hServer.Reset();
    return dwWait == WAIT_OBJECT_0 ? S_OK : EXCLHOST_E_SERVER_STILL_RUNNING;
}
} // namespace ExclHostImpl
