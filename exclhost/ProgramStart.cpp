#include "ProgramStart.h"

#include <utility>
#include <vector>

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

HRESULT StartFailed(DWORD dwError, DWORD* pdwWin32Error)
{
    *pdwWin32Error = dwError;
    return EXCLHOST_E_START_FAILED;
}

// The started, still suspended program gets its own copy of hHeld, then runs.
HRESULT HandOverAndResume(const PROCESS_INFORMATION& pi, HANDLE hHeld, DWORD* pdwWin32Error)
{
    HANDLE hCopy = nullptr;
    // The copy is the program's: this process neither sees nor closes it.
    if (::DuplicateHandle(::GetCurrentProcess(), hHeld, pi.hProcess, &hCopy, 0, FALSE, DUPLICATE_SAME_ACCESS) &&
        ::ResumeThread(pi.hThread) != static_cast<DWORD>(-1))
        return S_OK;
    const DWORD dwError = ::GetLastError();
    // Without its copy the program would run unguarded: it never runs.
    if (::TerminateProcess(pi.hProcess, kEndedUnstartedExit))
        ::WaitForSingleObject(pi.hProcess, kEndWaitMs); // bounded; the failure is reported either way
    return StartFailed(dwError, pdwWin32Error);
}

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
        return StartFailed(dwStartError, pdwWin32Error);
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
