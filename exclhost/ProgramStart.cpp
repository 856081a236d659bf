#include "ProgramStart.h"

#include <utility>
#include <vector>

#include "LastErrorResult.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
// A started program that must not run: ended before it ran a line of its own.
constexpr DWORD kEndedUnstartedExit = 1;
// The end of a suspended process is the system's work alone; the wait only
// keeps its image from being busy when the failure returns.
constexpr DWORD kEndWaitMs = 5000;

PfnSuspendedHook g_pfnSuspendedHook = nullptr;

// A job whose last handle's close ends every process in it: a program put
// into it while suspended cannot outlive this host, whatever ends the host
// before the resume. Its handle is closed with the holder.
HRESULT MakeGuardJob(CUniqueHandle* phJob)
{
    phJob->Reset(::CreateJobObjectW(nullptr, nullptr));
    if (!*phJob)
        return LastErrorResult();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(phJob->Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        return LastErrorResult();
    return S_OK;
}

// Once the program runs, it is its own: the limit is lifted before the job's
// handle is closed, so that the close ends nothing.
HRESULT LiftGuard(HANDLE hJob)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    return ::SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &limits, sizeof(limits))
               ? S_OK
               : LastErrorResult();
}

// The started, still suspended program is put into a guard job, gets its own
// copy of hHeld, then runs.
HRESULT HandOverAndResume(const PROCESS_INFORMATION& pi, HANDLE hHeld, DWORD* pdwWin32Error)
{
    CUniqueHandle hJob;
    HRESULT hr = MakeGuardJob(&hJob);
    if (SUCCEEDED(hr) && !::AssignProcessToJobObject(hJob.Get(), pi.hProcess))
        hr = LastErrorResult();
    HANDLE hCopy = nullptr;
    // The copy is the program's: this process neither sees nor closes it.
    if (SUCCEEDED(hr) &&
        !::DuplicateHandle(::GetCurrentProcess(), hHeld, pi.hProcess, &hCopy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        hr = LastErrorResult();
    if (SUCCEEDED(hr) && g_pfnSuspendedHook)
        g_pfnSuspendedHook(pi.dwProcessId);
    if (SUCCEEDED(hr) && ::ResumeThread(pi.hThread) == static_cast<DWORD>(-1))
        hr = LastErrorResult();
    if (SUCCEEDED(hr))
    {
        // A limit that cannot be lifted would end the program with the
        // handle's close, wherever it is by then: it is ended here, moments
        // after its resume and long before it can have reached the lists
        // (it waits for their lock first), and the start is reported failed.
        hr = LiftGuard(hJob.Get());
        if (SUCCEEDED(hr))
            return S_OK;
    }
    // Without its copy, or its guard, the program would run unguarded: it does not run.
    if (::TerminateProcess(pi.hProcess, kEndedUnstartedExit))
        ::WaitForSingleObject(pi.hProcess, kEndWaitMs); // bounded; the failure is reported either way
    return StartFailure(Win32ErrorOf(hr), pdwWin32Error);
}
} // namespace

HRESULT StartFailure(DWORD dwError, DWORD* pdwWin32Error)
{
    *pdwWin32Error = dwError != ERROR_SUCCESS ? dwError : ERROR_UNIDENTIFIED_ERROR;
    return EXCLHOST_E_START_FAILED;
}

void SetSuspendedHook(PfnSuspendedHook pfnHook)
{
    g_pfnSuspendedHook = pfnHook;
}

namespace
{
HRESULT Start(const std::wstring& strImage, const wchar_t* pszCommandLine, const std::wstring& strCurrentDir,
              HANDLE hHeld, CUniqueHandle* phProcess, DWORD* pdwWin32Error)
{
    // CreateProcessW may write into the command line: it gets a copy.
    std::vector<wchar_t> commandLine;
    if (pszCommandLine)
        commandLine.assign(pszCommandLine, pszCommandLine + wcslen(pszCommandLine) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // No standard handles: neither program reads or writes them, and without
    // this the host's handle values would be copied into the program, where
    // they name nothing.
    si.dwFlags = STARTF_USESTDHANDLES;
    // Neither program reads or writes a console: DETACHED_PROCESS gives them
    // none, so no window can appear and no console host has to be started for
    // them (CREATE_NO_WINDOW still makes one, some 30 ms per start under Wine).
    DWORD dwFlags = DETACHED_PROCESS;
    if (hHeld)
        dwFlags |= CREATE_SUSPENDED;
    PROCESS_INFORMATION pi = {};
    // Nothing is inherited, ever: a handle made inheritable even for the
    // moment of this start would pass to whatever child another thread of the
    // host starts with inheritance in that moment.
    if (!::CreateProcessW(strImage.c_str(), pszCommandLine ? commandLine.data() : nullptr, nullptr, nullptr, FALSE,
                          dwFlags, nullptr, strCurrentDir.empty() ? nullptr : strCurrentDir.c_str(), &si, &pi))
    {
        DWORD dwStartError = ::GetLastError();
        // The working folder is the program's own: when it is missing, the program
        // is not there either, which "directory name invalid" does not say.
        if (dwStartError == ERROR_DIRECTORY && !strCurrentDir.empty() &&
            ::GetFileAttributesW(strCurrentDir.c_str()) == INVALID_FILE_ATTRIBUTES)
            dwStartError = ERROR_PATH_NOT_FOUND;
        return StartFailure(dwStartError, pdwWin32Error);
    }
    CUniqueHandle hProcess(pi.hProcess);
    const CUniqueHandle hThread(pi.hThread); // needed only to resume; the process handle keeps the exit code
    if (hHeld)
    {
        const HRESULT hr = HandOverAndResume(pi, hHeld, pdwWin32Error);
        if (FAILED(hr))
            return hr;
    }
    *phProcess = std::move(hProcess);
    return S_OK;
}
} // namespace

HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error)
{
    return Start(strImage, pszCommandLine, strCurrentDir, nullptr, phProcess, pdwWin32Error);
}

HRESULT StartProgramHolding(const std::wstring& strImage, const wchar_t* pszCommandLine,
                            const std::wstring& strCurrentDir, HANDLE hHeld, CUniqueHandle* phProcess,
                            DWORD* pdwWin32Error)
{
    return Start(strImage, pszCommandLine, strCurrentDir, hHeld, phProcess, pdwWin32Error);
}
} // namespace ExclHostImpl
