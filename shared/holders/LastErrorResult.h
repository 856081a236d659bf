#pragma once
// The one way a Win32 failure becomes an HRESULT, for every program and the
// host library: an error the call left behind (GetLastError) or one it
// returned (the registry's LSTATUS, the IP helper's codes).

#include <windows.h>

//! HRESULT_FROM_WIN32 of dwError; a failure code even for ERROR_SUCCESS, so
//! that a failed call that left no error behind never reads as success.
inline HRESULT Win32ErrorResult(DWORD dwError)
{
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

//! The result of a call that returns its Win32 error: S_OK for ERROR_SUCCESS,
//! else HRESULT_FROM_WIN32 of the status. Not for GetLastError(), where
//! ERROR_SUCCESS after a failure must not read as success.
inline HRESULT Win32StatusResult(LSTATUS lStatus)
{
    return HRESULT_FROM_WIN32(static_cast<DWORD>(lStatus));
}

//! Win32ErrorResult of the thread's last error.
inline HRESULT LastErrorResult()
{
    return Win32ErrorResult(::GetLastError());
}

//! The Win32 error behind hr when it is one, else 0: for the callers that
//! report a Win32 error beside the HRESULT.
inline DWORD Win32ErrorOf(HRESULT hr)
{
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<DWORD>(HRESULT_CODE(hr)) : 0;
}

//! LastErrorResult() for the callers that report the Win32 error beside it:
//! *pdwWin32Error is the error behind the result (0 when the call left none).
inline HRESULT LastErrorResult(DWORD* pdwWin32Error)
{
    const HRESULT hr = LastErrorResult();
    *pdwWin32Error = Win32ErrorOf(hr);
    return hr;
}
