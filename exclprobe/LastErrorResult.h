#pragma once
// The server's library code reports Win32 failures as HRESULTs.

#include <windows.h>

//! HRESULT_FROM_WIN32 of the thread's last error; a failure code even when
//! the failed call left no error behind.
inline HRESULT LastErrorResult()
{
    const DWORD dwError = ::GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}
