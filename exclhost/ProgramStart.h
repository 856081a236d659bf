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

//! EXCLHOST_E_START_FAILED with *pdwWin32Error the platform's reason: every
//! start failure carries one, and a call that failed without leaving any
//! says so as ERROR_UNIDENTIFIED_ERROR, never as 0, which reads as "no
//! error".
HRESULT StartFailure(DWORD dwError, DWORD* pdwWin32Error);

//! StartProgram, and the program holds a copy of hHeld of its own: it is
//! started suspended, the copy is put into it, and only then does it run. No
//! handle is ever made inheritable, so no other start of this process, on any
//! thread, can pass hHeld on. Until it runs it is in a job that ends it when
//! this process ends (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, lifted once it
//! runs): a host that dies between the start and the resume leaves no
//! suspended program holding hHeld for good. When the job or the copy cannot
//! be made, the program is ended before it has run (EXCLHOST_E_START_FAILED
//! with that error).
HRESULT StartProgramHolding(const std::wstring& strImage, const wchar_t* pszCommandLine,
                            const std::wstring& strCurrentDir, HANDLE hHeld, CUniqueHandle* phProcess,
                            DWORD* pdwWin32Error);

//! A test program's seam: called in StartProgramHolding with the program's
//! process id once it holds its copy, while it is still suspended. Null (the
//! default) in every product.
using PfnSuspendedHook = void (*)(DWORD dwProcessId);
void SetSuspendedHook(PfnSuspendedHook pfnHook);
} // namespace ExclHostImpl
