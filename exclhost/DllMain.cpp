// The DLL's entry: only its unloading from a running process needs work. At
// process exit (pvReserved not null) nothing is freed, as the system frees all.
// A host may load and free the DLL as often as it likes: each unload gives
// back what the DLL took.

#include <windows.h>

#include "DllRuntime.h"
#include "ErrorInfo.h"

// cppcheck-suppress constParameter ; the signature is the loader's
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID pvReserved)
{
    if (dwReason == DLL_PROCESS_DETACH && pvReserved == nullptr)
    {
        ExclHostImpl::ErrorInfo::Unload();
        ReleaseDllRuntime();
    }
    return TRUE;
}
