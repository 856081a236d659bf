#pragma once
// Starting exclset or exclprobe as they must be started.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

//! CreateProcessW(strImage, pszCommandLine, ...) with no console (so no window), no inherited
//! handles, no standard handles and strCurrentDir as the current folder; pszCommandLine null gives
//! the image path as the command line. *phProcess receives the process handle.
//! S_OK, or EXCLHOST_E_START_FAILED with *pdwWin32Error.
HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error);

//! StartProgram, and the program inherits hInherited and nothing else. The
//! handle is inheritable only during the start, so that no other start of
//! this process passes it on; afterwards the program's copy is its own.
HRESULT StartProgramInheriting(const std::wstring& strImage, const wchar_t* pszCommandLine,
                               const std::wstring& strCurrentDir, HANDLE hInherited, CUniqueHandle* phProcess,
                               DWORD* pdwWin32Error);
