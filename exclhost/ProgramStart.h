#pragma once
// Starting exclset or exclprobe as they must be started.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace ExclHostImpl
{
//! CreateProcessW(strImage, pszCommandLine, ...) with no console (so no window), no inherited
//! handles, no standard handles and strCurrentDir as the current folder; pszCommandLine null gives
//! the image path as the command line. *phProcess receives the process handle.
//! S_OK, or EXCLHOST_E_START_FAILED with *pdwWin32Error.
HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error);

//! StartProgram, and the program holds a copy of hHeld of its own: it is
//! started suspended, the copy is put into it, and only then does it run. No
//! handle is ever made inheritable, so no other start of this process, on any
//! thread, can pass hHeld on. When the copy cannot be made, the program is
//! ended before it has run (EXCLHOST_E_START_FAILED with that error).
HRESULT StartProgramHolding(const std::wstring& strImage, const wchar_t* pszCommandLine,
                            const std::wstring& strCurrentDir, HANDLE hHeld, CUniqueHandle* phProcess,
                            DWORD* pdwWin32Error);
} // namespace ExclHostImpl
