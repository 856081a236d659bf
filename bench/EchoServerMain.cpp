// bench_echo: the floor under the query server's round trip. One message-mode
// pipe of its own name, created with the query pipe's parameters, one client,
// served by the query server's own serve loop (ServeRequests: overlapped read,
// overlapped write, flush) with a fixed answer in place of the firewall's.

#include <windows.h>

#include "EchoPipe.h"
#include "QueryPipeProtocol.h"
#include "ServeLoop.h"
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

// What the firewall answers for a name in no list.
bool AnswerFixed(void* /*pvContext*/, FirewallPipeMessage* pMessage)
{
    pMessage->hrResult = S_OK;
    pMessage->bFirewallOn = 1;
    return true;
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
    ServeRequests(hPipe.Get(), AnswerFixed, nullptr);
    ::DisconnectNamedPipe(hPipe.Get()); // the client has gone; nothing to do if this fails
    return 0;
}
