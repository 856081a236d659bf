// bench_echo: the floor under the query server's round trip. One message-mode
// pipe of its own name, created with the query pipe's parameters, one client,
// and for each 140-byte request the reply written and flushed exactly as the
// query server's worker does it (overlapped read, overlapped write, flush),
// with no firewall work between.

#include <windows.h>

#include "EchoPipe.h"
#include "ServerParameters.h"
#include "UniqueHandle.h"

namespace
{
//! Blocks until an operation started on an overlapped handle is over.
bool Complete(HANDLE hPipe, BOOL fStarted, OVERLAPPED* pov, DWORD* pcb)
{
    *pcb = 0;
    if (!fStarted && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    return ::GetOverlappedResult(hPipe, pov, pcb, TRUE) != FALSE;
}

bool AwaitClient(HANDLE hPipe, HANDLE hEvent)
{
    OVERLAPPED ov = {};
    ov.hEvent = hEvent;
    if (::ConnectNamedPipe(hPipe, &ov))
        return true;
    if (::GetLastError() == ERROR_PIPE_CONNECTED)
        return true;
    DWORD cbUnused = 0;
    return Complete(hPipe, FALSE, &ov, &cbUnused);
}

void Echo(HANDLE hPipe, HANDLE hEvent)
{
    FirewallPipeMessage message;
    ::ZeroMemory(&message, sizeof(message));
    for (;;)
    {
        OVERLAPPED ov = {};
        ov.hEvent = hEvent;
        DWORD cb = 0;
        if (!Complete(hPipe, ::ReadFile(hPipe, &message, sizeof(message), nullptr, &ov), &ov, &cb) || cb == 0)
            return;
        message.hrResult = S_OK;
        message.bFirewallOn = 1;
        ov = {};
        ov.hEvent = hEvent;
        // As in the worker: a lost reply shows up as a failed read next.
        Complete(hPipe, ::WriteFile(hPipe, &message, sizeof(message), nullptr, &ov), &ov, &cb);
        ::FlushFileBuffers(hPipe);
    }
}
} // namespace

int wmain()
{
    CUniqueFileHandle hPipe(::CreateNamedPipeW(
        kEchoPipeName, QueryPipe::kOpenMode, QueryPipe::kPipeMode, QueryPipe::kMaxInstances,
        QueryPipe::kOutBufferBytes, QueryPipe::kInBufferBytes, QueryPipe::kDefaultTimeoutMs, nullptr));
    CUniqueHandle hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!hPipe || !hEvent)
        return 1;
    if (!AwaitClient(hPipe.Get(), hEvent.Get()))
        return 1;
    Echo(hPipe.Get(), hEvent.Get());
    ::DisconnectNamedPipe(hPipe.Get()); // the client has gone; nothing to do if this fails
    return 0;
}
