#pragma once
// Starting programs as the host starts them, and what is measured of them.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

//! CreateProcessW(strImage, strCommandLine, ...) with the command line exactly
//! as given (the token alone gives the child argc 1), inheriting environment
//! and standard handles. The thread handle is closed at once.
bool StartAsHost(const std::wstring& strImage, const std::wstring& strCommandLine, CUniqueHandle* phProcess);

//! PeakWorkingSetSize of a running process; 0 when it cannot be read. Wine
//! reads it from the host's process table, so it is 0 once the child has
//! exited, open handle or not: sample while it runs.
SIZE_T PeakWorkingSet(HANDLE hProcess);

//! Waits for the child's end, reading its peak working set every millisecond
//! or so; the largest reading (the peak is a high-water mark, so the last one
//! before the end) goes to *pcbPeak. Same results as AwaitExit.
bool AwaitExitSampling(HANDLE hProcess, LPCWSTR pszWhat, DWORD dwExpected, SIZE_T* pcbPeak,
                       DWORD dwTimeoutMs = 30000);

//! Waits for the child's end; false (with a note) when it does not end in time
//! or ends with a status other than dwExpected.
bool AwaitExit(HANDLE hProcess, LPCWSTR pszWhat, DWORD dwExpected, DWORD dwTimeoutMs = 30000);
