// bench_echo: the floor under the query server's round trip. One message-mode
// pipe of its own name, created with the query pipe's parameters, one client,
// and for each 140-byte request the reply written and flushed exactly as the
// query server's worker does it, through the worker's own CPipeIo (overlapped
// read, overlapped write, flush), with no firewall work between.

#include <windows.h>

#include "EchoPipe.h"
#include "PipeIo.h"
#include "QueryPipeProtocol.h"
#include "ServerParameters.h"
#include "UniqueHandle.h"

namespace
{
bool AwaitClient(HANDLE hPipe, HANDLE hEvent)
{
    OVERLAPPED ov = {};
    ov.hEvent = hEvent;
    if (::ConnectNamedPipe(hPipe, &ov) || ::GetLastError() == ERROR_PIPE_CONNECTED)
        return true;
    DWORD cbUnused = 0;
    return ::GetLastError() == ERROR_IO_PENDING && ::GetOverlappedResult(hPipe, &ov, &cbUnused, TRUE);
}

// The worker's loop (ServeConnection) with the firewall's answer fixed.
void Echo(HANDLE hPipe)
{
    CPipeIo pipe(hPipe);
    FirewallPipeMessage message;
    ::ZeroMemory(&message, sizeof(message));
    for (;;)
    {
        DWORD cbRead = 0;
        if (FAILED(pipe.Read(&message, sizeof(message), &cbRead)) || cbRead == 0)
            return;
        message.hrResult = S_OK;
        message.bFirewallOn = 1;
        // As in the worker: a lost reply shows up as a failed read next.
        DWORD cbWritten = 0;
        pipe.Write(&message, sizeof(message), &cbWritten);
        pipe.Flush();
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
    Echo(hPipe.Get());
    ::DisconnectNamedPipe(hPipe.Get()); // the client has gone; nothing to do if this fails
    return 0;
}
