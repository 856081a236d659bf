#include "Listener.h"

#include <new>

#include "PipeClient.h"
#include "ServerGlobals.h"
#include "UniqueHandle.h"
#include "Worker.h"

namespace
{
// The first and only connect of the run; true when a client is there. A
// client that opened the pipe before the call (ERROR_PIPE_CONNECTED), or
// opened and closed it already (ERROR_NO_DATA), is a client like any other:
// its worker finds out which it is.
bool AwaitClient(HANDLE hPipe, HANDLE hConnectEvent)
{
    OVERLAPPED ov = {};
    ov.hEvent = hConnectEvent;
    if (::ConnectNamedPipe(hPipe, &ov))
        return true;
    switch (::GetLastError())
    {
    case ERROR_PIPE_CONNECTED:
    case ERROR_NO_DATA:
        return true;
    case ERROR_IO_PENDING:
        break;
    default:
        return false;
    }

    // Only a worker sets the stop event; before there is one, it can only
    // mean that whoever runs us wants the wait to end.
    const HANDLE ahWait[2] = {hConnectEvent, g_hStopEvent};
    const DWORD dwWait = ::WaitForMultipleObjects(2, ahWait, FALSE, INFINITE);
    DWORD cbUnused = 0;
    if (dwWait == WAIT_OBJECT_0)
        return ::GetOverlappedResult(hPipe, &ov, &cbUnused, FALSE) != FALSE;

    // The pending connect writes into ov: it must be over before ov goes.
    ::CancelIoEx(hPipe, &ov);
    ::GetOverlappedResult(hPipe, &ov, &cbUnused, TRUE); // fails as cancelled, as intended
    return false;
}

// Once started, the worker owns the record and its thread handle. It is
// created suspended so that hThread is in the record before the worker can
// reach its end and read it.
bool StartWorker(HANDLE hPipe)
{
    // cppcheck-suppress [unreadVariable, unusedAllocatedMemory] ; cppcheck loses sight of the
    // record once it is the thread's parameter.
    PipeClient* pClient = new (std::nothrow) PipeClient{hPipe, nullptr};
    if (!pClient)
        return false;
    const HANDLE hThread =
        ::CreateThread(nullptr, 0, PipeClientThread, pClient, CREATE_SUSPENDED, nullptr);
    if (!hThread)
    {
        delete pClient;
        return false;
    }
    pClient->hThread = hThread;
    if (::ResumeThread(hThread) == static_cast<DWORD>(-1))
    {
        // It never ran and never will: nothing of it is in use.
        ::TerminateThread(hThread, 1);
        ::CloseHandle(hThread);
        delete pClient;
        return false;
    }
    return true;
}

// The client is connected; returns when it has been served and has gone.
DWORD ServeClient(HANDLE hPipe)
{
    if (!StartWorker(hPipe))
    {
        // Nobody will serve it: let it know at once instead of leaving it
        // connected to a server that never answers.
        ::DisconnectNamedPipe(hPipe);
        return 1;
    }
    // No connect call from here on: one worker per run, and an instance that
    // the worker has disconnected never listens again.
    if (::WaitForSingleObject(g_hStopEvent, INFINITE) != WAIT_OBJECT_0)
    {
        // The worker may still be using the pipe, g_pFirewall and the stop
        // event: none of them may be released.
        ::ExitProcess(1);
    }
    return 0;
}
} // namespace

DWORD RunListener(HANDLE hPipe)
{
    CUniqueFileHandle pipe(hPipe);
    CUniqueHandle hConnectEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CUniqueHandle hStopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!pipe || !hConnectEvent || !hStopEvent)
        return 1;
    g_hStopEvent = hStopEvent.Get();

    const DWORD dwStatus = AwaitClient(pipe.Get(), hConnectEvent.Get()) ? ServeClient(pipe.Get()) : 1;

    pipe.Reset();
    hStopEvent.Reset();
    g_hStopEvent = nullptr;
    return dwStatus;
}
