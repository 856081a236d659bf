#pragma once
// The per-thread record of a call's outcome that ExclHostGetLastErrorInfo
// hands out: the one channel of failure details.

#include <windows.h>

#include "exclhost.h"

namespace ExclHostImpl
{
namespace ErrorInfo
{
//! Keeps the outcome of a call for the calling thread, replacing the one
//! before. dwWin32Error 0 with an HRESULT_FROM_WIN32 failure takes the
//! Win32 code from it. pszDetail is cut to MAX_PATH - 1 units.
void Record(HRESULT hr, DWORD dwWin32Error, DWORD dwProcessId = 0, const wchar_t* pszDetail = nullptr);

//! What ExclHostGetLastErrorInfo documents; pInfo is checked by the caller.
HRESULT Get(EXCLHOST_ERROR_INFO* pInfo);

//! The library is being unloaded from a running process: after this no
//! thread's record refers to code that is gone.
void Unload();
} // namespace ErrorInfo
} // namespace ExclHostImpl
