#include "BenchProcess.h"

#include <psapi.h>

#include "BenchTable.h"

SIZE_T PeakWorkingSet(HANDLE hProcess)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(hProcess, &counters, sizeof(counters)))
        return 0;
    return counters.PeakWorkingSetSize;
}

bool AwaitExitSampling(HANDLE hProcess, LPCWSTR pszWhat, DWORD dwExpected, SIZE_T* pcbPeak, DWORD dwTimeoutMs)
{
    *pcbPeak = 0;
    const DWORD dwStart = ::GetTickCount();
    DWORD dwWait = WAIT_TIMEOUT;
    while (dwWait == WAIT_TIMEOUT && ::GetTickCount() - dwStart <= dwTimeoutMs)
    {
        const SIZE_T cbPeak = PeakWorkingSet(hProcess);
        if (cbPeak > *pcbPeak)
            *pcbPeak = cbPeak;
        dwWait = ::WaitForSingleObject(hProcess, 1);
    }
    // Where the platform keeps the figure of an exited process, it is the final one.
    const SIZE_T cbFinal = PeakWorkingSet(hProcess);
    if (cbFinal > *pcbPeak)
        *pcbPeak = cbFinal;
    DWORD dwExit = STILL_ACTIVE;
    if (dwWait != WAIT_OBJECT_0)
    {
        BenchTable::Note(L"%s did not end in time", pszWhat);
        ::TerminateProcess(hProcess, 99); // a run that does not end counts nowhere either way
    }
    else if (!::GetExitCodeProcess(hProcess, &dwExit) || dwExit != dwExpected)
        BenchTable::Note(L"%s ended with status %lu, not %lu", pszWhat, dwExit, dwExpected);
    return dwWait == WAIT_OBJECT_0 && dwExit == dwExpected;
}

bool AwaitExit(CChildProcess* pChild, LPCWSTR pszWhat, DWORD dwExpected, DWORD dwTimeoutMs)
{
    const DWORD dwExit = pChild->Wait(dwTimeoutMs);
    if (dwExit == kNoExit)
    {
        BenchTable::Note(L"%s did not end in time", pszWhat);
        pChild->Kill();
        return false;
    }
    if (dwExit != dwExpected)
    {
        BenchTable::Note(L"%s ended with status %lu, not %lu", pszWhat, dwExit, dwExpected);
        return false;
    }
    return true;
}
