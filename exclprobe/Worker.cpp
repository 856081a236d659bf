#include "Worker.h"

#include <cwchar>
#include <memory>

#include "ComHolders.h"
#include "FirewallShare.h"
#include "PipeClient.h"
#include "QueryPipeProtocol.h"
#include "ServeLoop.h"
#include "ServerGlobals.h"

namespace
{
// The firewall's answer, for the serve loop; pvFirewall is the worker's
// CFirewall. false when the name cannot be allocated.
bool AnswerWithFirewall(void* pvFirewall, FirewallPipeMessage* pMessage)
{
    CFirewall* pFirewall = static_cast<CFirewall*>(pvFirewall);
    const size_t cchName = wcsnlen(pMessage->szConnection, kConnectionChars);
    CUniqueBstr bstrName(::SysAllocStringLen(pMessage->szConnection, static_cast<UINT>(cchName)));
    if (!bstrName.Get())
        return false;

    VARIANT_BOOL bState = VARIANT_TRUE;
    const HRESULT hr = pFirewall->IsInterfaceFirewallOn(bstrName.Get(), &bState);
    pMessage->hrResult = hr;
    pMessage->bFirewallOn = bState == VARIANT_TRUE ? 1 : 0;
    return true;
}

// The worker's own view of the main thread's firewall, over a pointer valid
// in the worker's apartment. Without one (the worker could not join COM, or
// the pointer could not be marshaled), the view has no policy object: every
// request is answered, with that failure in hrResult, as when the policy
// object could not be created.
void ServeWithSharedFirewall(HANDLE hPipe, const PipeClient& client)
{
    // The multithreaded apartment, for the worker's whole life: its calls on
    // a proxy are carried out by the main thread, which dispatches them
    // while it waits for the stop event.
    CComApartment apartment(COINIT_MULTITHREADED);
    CComPtrT<INetFwPolicy2> pPolicy;
    HRESULT hr = apartment.Result();
    if (SUCCEEDED(hr))
        hr = TakeSharedPolicy(client.hrFirewall, client.pFirewallStream, pPolicy.Put());
    else
        DropSharedPolicy(client.pFirewallStream);
    // The view takes a reference of its own.
    CFirewall firewall(pPolicy.Get(), hr);
    pPolicy.Reset();
    ServeRequests(hPipe, AnswerWithFirewall, &firewall);
    // The view, and with it the worker's last reference, goes before the
    // apartment does.
}
} // namespace

DWORD WINAPI PipeClientThread(LPVOID pvClient)
{
    std::unique_ptr<PipeClient> pClient(static_cast<PipeClient*>(pvClient));
    const HANDLE hPipe = pClient->hPipe;
    ServeWithSharedFirewall(hPipe, *pClient);
    ::DisconnectNamedPipe(hPipe); // nothing is left to do if it fails

    // From here on neither the pipe, COM nor the shared firewall is touched:
    // the listener releases them as soon as the event is set.
    ::SetEvent(g_hStopEvent);

    const HANDLE hThread = pClient->hThread;
    pClient.reset();
    ::CloseHandle(hThread);
    return 0;
}
