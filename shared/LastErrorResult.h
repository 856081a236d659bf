#pragma once
// The one way a Win32 failure becomes an HRESULT, for every program and the
// host library.

#include <windows.h>

//! HRESULT_FROM_WIN32 of the thread's last error; a failure code even when
//! the failed call left no error behind.
inline HRESULT LastErrorResult()
{
    const DWORD dwError = ::GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

//! The Win32 error behind hr when it is one, else 0: for the callers that
//! report a Win32 error beside the HRESULT.
inline DWORD Win32ErrorOf(HRESULT hr)
{
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<DWORD>(HRESULT_CODE(hr)) : 0;
}
