// The stand-in's entry: COM loads and frees it with every process that frees
// its unused libraries, so an unload gives back what the DLL took. At process
// exit (pvReserved not null) nothing is freed, as the system frees all.

#include <windows.h>

#include "DllRuntime.h"

// cppcheck-suppress constParameter ; the signature is the loader's
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID pvReserved)
{
    if (dwReason == DLL_PROCESS_DETACH && pvReserved == nullptr)
        ReleaseDllRuntime();
    return TRUE;
}
