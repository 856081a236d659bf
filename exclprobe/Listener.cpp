#include "Listener.h"

#include <objbase.h>

#include <memory>
#include <new>

#include "FirewallShare.h"
#include "LastErrorResult.h"
#include "PipeClient.h"
#include "ServerGlobals.h"
#include "UniqueHandle.h"
#include "Worker.h"

namespace
{
// The first and only connect of the run; S_OK when a client is there. A
// client that opened the pipe before the call (ERROR_PIPE_CONNECTED), or
// opened and closed it already (ERROR_NO_DATA), is a client like any other:
// its worker finds out which it is.
HRESULT AwaitClient(HANDLE hPipe, HANDLE hConnectEvent)
{
    OVERLAPPED ov = {};
    ov.hEvent = hConnectEvent;
    if (::ConnectNamedPipe(hPipe, &ov))
        return S_OK;
    switch (::GetLastError())
    {
    case ERROR_PIPE_CONNECTED:
    case ERROR_NO_DATA:
        return S_OK;
    case ERROR_IO_PENDING:
        break;
    default:
        return LastErrorResult();
    }

    // Only a worker sets the stop event; before there is one, it can only
    // mean that whoever runs us wants the wait to end. No worker, so no call
    // into this apartment either: a plain wait will do.
    const HANDLE ahWait[2] = {hConnectEvent, g_hStopEvent};
    const DWORD dwWait = ::WaitForMultipleObjects(2, ahWait, FALSE, INFINITE);
    DWORD cbUnused = 0;
    if (dwWait == WAIT_OBJECT_0)
        return ::GetOverlappedResult(hPipe, &ov, &cbUnused, FALSE) ? S_OK : LastErrorResult();
    const HRESULT hr = dwWait == WAIT_OBJECT_0 + 1 ? E_ABORT : LastErrorResult();

    // The pending connect writes into ov: it must be over before ov goes.
    ::CancelIoEx(hPipe, &ov);
    ::GetOverlappedResult(hPipe, &ov, &cbUnused, TRUE); // fails as cancelled, as intended
    return hr;
}

// Once started, the worker owns the record, its thread handle and the
// share's marshaled pointer. It is created suspended so that hThread is in
// the record before the worker can reach its end and read it.
HRESULT StartWorker(HANDLE hPipe, CFirewallShare* pShare)
{
    // cppcheck loses sight of the record once it is the thread's parameter.
    // cppcheck-suppress unreadVariable
    std::unique_ptr<PipeClient> pClient(
        new (std::nothrow) PipeClient{hPipe, nullptr, pShare->Result(), pShare->Stream()});
    if (!pClient)
        return E_OUTOFMEMORY;
    const HANDLE hThread =
        ::CreateThread(nullptr, 0, PipeClientThread, pClient.get(), CREATE_SUSPENDED, nullptr);
    if (!hThread)
        return LastErrorResult();
    pClient->hThread = hThread;
    if (::ResumeThread(hThread) == static_cast<DWORD>(-1))
    {
        // It never ran and never will: nothing of it is in use.
        const HRESULT hr = LastErrorResult();
        ::TerminateThread(hThread, 1);
        ::CloseHandle(hThread);
        return hr;
    }
    static_cast<void>(pClient.release()); // the running worker frees it
    pShare->HandOver();
    return S_OK;
}

//! For a wait that failed while the worker may still be using the pipe, the
//! shared firewall and the stop event: releasing any of them would pull it
//! from under the worker, so the process ends here, holding on to them all.
[[noreturn]] void ExitWithoutReleasingUnderTheWorker()
{
    ::ExitProcess(1);
}

// Waits for the stop event while carrying out the calls that the worker
// makes on a proxy into this apartment: a wait that did not dispatch them
// would never see the event.
HRESULT WaitForWorkerToFinish()
{
    DWORD dwIndex = 0;
    return ::CoWaitForMultipleHandles(0, INFINITE, 1, &g_hStopEvent, &dwIndex);
}

// The client is connected; returns when it has been served and has gone.
HRESULT ServeClient(HANDLE hPipe)
{
    // Made here, on the thread and in the apartment of g_pFirewall. A failure
    // to share it is the worker's to report, request by request.
    CFirewallShare share(*g_pFirewall);
    const HRESULT hr = StartWorker(hPipe, &share);
    if (FAILED(hr))
    {
        // Nobody will serve it: let it know at once instead of leaving it
        // connected to a server that never answers.
        ::DisconnectNamedPipe(hPipe);
        return hr;
    }
    // No connect call from here on: one worker per run, and an instance that
    // the worker has disconnected never listens again.
    if (FAILED(WaitForWorkerToFinish()))
        ExitWithoutReleasingUnderTheWorker();
    return S_OK;
}
} // namespace

HRESULT RunListener(HANDLE hPipe)
{
    CUniqueFileHandle pipe(hPipe);
    if (!pipe)
        return E_HANDLE;
    CUniqueHandle hConnectEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!hConnectEvent)
        return LastErrorResult();
    CUniqueHandle hStopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!hStopEvent)
        return LastErrorResult();
    g_hStopEvent = hStopEvent.Get();

    HRESULT hr = AwaitClient(pipe.Get(), hConnectEvent.Get());
    if (SUCCEEDED(hr))
        hr = ServeClient(pipe.Get());

    pipe.Reset();
    hStopEvent.Reset();
    g_hStopEvent = nullptr;
    return hr;
}
