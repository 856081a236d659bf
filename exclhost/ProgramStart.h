#pragma once
// Starting exclset or exclprobe as they must be started.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

//! CreateProcessW(strImage, pszCommandLine, ...) with no console (so no window), no inherited
//! handles and strCurrentDir as the current folder; pszCommandLine null gives
//! the image path as the command line. *phProcess receives the process handle.
//! S_OK, or EXCLHOST_E_START_FAILED with *pdwWin32Error.
HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error);
