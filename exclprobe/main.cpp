// exclprobe: the query server. Runs as a single instance, creates the pipe
// \\.\pipe\qvrfirewallPipe, answers one client's requests (is the firewall on
// for this connection in the current profiles?) and ends when that client
// goes. Exit status 0 after serving, or when another instance runs; 1 when a
// run ends without having served.

#include <windows.h>

#include <new>

#include "ComHolders.h"
#include "Firewall.h"
#include "Listener.h"
#include "QueryPipe.h"
#include "ServerGlobals.h"
#include "SingleInstance.h"

int wmain(int /*argc*/, wchar_t** /*argv*/, wchar_t** /*envp*/)
{
    // Never closed: the mutex marks this instance until the process ends.
    const HANDLE hMutex = CreateSingleInstanceMutex();
    const DWORD dwMutexError = ::GetLastError();
    if (!hMutex)
        return dwMutexError == ERROR_ACCESS_DENIED ? 0 : 1; // denied: another account's instance
    if (dwMutexError == ERROR_ALREADY_EXISTS)
        return 0;

    CComApartment apartment(COINIT_APARTMENTTHREADED);
    if (FAILED(apartment.Result()))
        return 1;

    g_pFirewall = new (std::nothrow) CFirewall;
    if (!g_pFirewall)
        return 1;

    const HANDLE hPipe = CreateQueryPipe();
    const HRESULT hr = hPipe != INVALID_HANDLE_VALUE ? RunListener(hPipe) : E_HANDLE;

    // Released on this thread, before the apartment goes, and only once no
    // worker uses it.
    delete g_pFirewall;
    g_pFirewall = nullptr;
    return SUCCEEDED(hr) ? 0 : 1;
}
