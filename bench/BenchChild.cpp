#include "BenchChild.h"

#include <psapi.h>

#include <vector>

#include "BenchTable.h"

bool StartAsHost(const std::wstring& strImage, const std::wstring& strCommandLine, CUniqueHandle* phProcess)
{
    std::vector<wchar_t> commandLine(strCommandLine.begin(), strCommandLine.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(strImage.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", strImage.c_str(), ::GetLastError());
        return false;
    }
    ::CloseHandle(pi.hThread);
    phProcess->Reset(pi.hProcess);
    return true;
}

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
    for (;;)
    {
        const SIZE_T cbPeak = PeakWorkingSet(hProcess);
        if (cbPeak > *pcbPeak)
            *pcbPeak = cbPeak;
        if (::WaitForSingleObject(hProcess, 1) != WAIT_TIMEOUT || ::GetTickCount() - dwStart > dwTimeoutMs)
            break;
    }
    // Where the platform keeps the figure of an exited process, it is the final one.
    const SIZE_T cbFinal = PeakWorkingSet(hProcess);
    if (cbFinal > *pcbPeak)
        *pcbPeak = cbFinal;
    return AwaitExit(hProcess, pszWhat, dwExpected, 0);
}

bool AwaitExit(HANDLE hProcess, LPCWSTR pszWhat, DWORD dwExpected, DWORD dwTimeoutMs)
{
    if (::WaitForSingleObject(hProcess, dwTimeoutMs) != WAIT_OBJECT_0)
    {
        BenchTable::Note(L"%s did not end in time", pszWhat);
        ::TerminateProcess(hProcess, 99);
        ::WaitForSingleObject(hProcess, 5000); // it is gone or hopeless either way
        return false;
    }
    DWORD dwExit = 0;
    if (!::GetExitCodeProcess(hProcess, &dwExit) || dwExit != dwExpected)
    {
        BenchTable::Note(L"%s ended with status %lu, not %lu", pszWhat, dwExit, dwExpected);
        return false;
    }
    return true;
}
