#pragma once
// What the bench reads of a child the kit started (CChildProcess): its peak
// working set, and its end with the status it must have.

#include <windows.h>

#include "ChildProcess.h"

//! PeakWorkingSetSize of a running process; 0 when it cannot be read. Wine
//! reads it from the host's process table, so it is 0 once the child has
//! exited, open handle or not: sample while it runs.
SIZE_T PeakWorkingSet(HANDLE hProcess);

//! Waits for the child's end, reading its peak working set every millisecond
//! or so; the largest reading (the peak is a high-water mark, so the last one
//! before the end) goes to *pcbPeak. Same results as AwaitExit; a child that
//! does not end in time is ended.
bool AwaitExitSampling(HANDLE hProcess, LPCWSTR pszWhat, DWORD dwExpected, SIZE_T* pcbPeak,
                       DWORD dwTimeoutMs = 30000);

//! Waits for the child's end; false (with a note) when it does not end in
//! time (it is then ended) or ends with a status other than dwExpected.
bool AwaitExit(CChildProcess* pChild, LPCWSTR pszWhat, DWORD dwExpected, DWORD dwTimeoutMs = 30000);
