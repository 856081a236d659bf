#include "Worker.h"

#include <cwchar>

#include "ComHolders.h"
#include "PipeClient.h"
#include "PipeIo.h"
#include "QueryPipeProtocol.h"
#include "ServerGlobals.h"

namespace
{
// Fills in the reply around the name, which stays as it stands. false when the
// name cannot be allocated: that request gets no reply.
bool AnswerRequest(FirewallPipeMessage* pMessage)
{
    const size_t cchName = wcsnlen(pMessage->szConnection, kConnectionChars);
    CUniqueBstr bstrName(::SysAllocStringLen(pMessage->szConnection, static_cast<UINT>(cchName)));
    if (!bstrName.Get())
        return false;

    VARIANT_BOOL bState = VARIANT_TRUE;
    const HRESULT hr = g_pFirewall->IsInterfaceFirewallOn(bstrName.Get(), &bState);
    pMessage->hrResult = hr;
    pMessage->bFirewallOn = bState == VARIANT_TRUE ? 1 : 0;
    return true;
}

// Returns when the client has gone or the connection cannot go on.
void ServeConnection(HANDLE hPipe)
{
    CPipeIo pipe(hPipe);

    // Zeroed once: a short request finds the previous reply's bytes behind it.
    FirewallPipeMessage message;
    ::ZeroMemory(&message, sizeof(message));
    for (;;)
    {
        DWORD cbRead = 0;
        if (!pipe.Read(&message, sizeof(message), &cbRead) || cbRead == 0)
            return;
        if (!AnswerRequest(&message))
            return;
        // Neither result is looked at: a reply that did not get through shows
        // up as a failed read next.
        DWORD cbWritten = 0;
        pipe.Write(&message, sizeof(message), &cbWritten);
        pipe.Flush();
    }
}
} // namespace

DWORD WINAPI PipeClientThread(LPVOID pvClient)
{
    PipeClient* pClient = static_cast<PipeClient*>(pvClient);
    const HANDLE hPipe = pClient->hPipe;
    {
        // The policy object is registered ThreadingModel Both: it was made
        // directly in the main thread's apartment and may be called from any
        // thread. A proxy into that apartment would deadlock, since the main
        // thread waits without pumping messages; so the worker calls the
        // pointer directly, from the multithreaded apartment for its life.
        // Should the join fail, the calls are made all the same.
        CComApartment apartment(COINIT_MULTITHREADED);
        ServeConnection(hPipe);
        ::DisconnectNamedPipe(hPipe); // nothing is left to do if it fails
    }
    // From here on neither the pipe, COM nor g_pFirewall is touched: the
    // listener releases them as soon as the event is set.
    ::SetEvent(g_hStopEvent);

    const HANDLE hThread = pClient->hThread;
    delete pClient;
    ::CloseHandle(hThread);
    return 0;
}
