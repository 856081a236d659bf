#include "ProgramStart.h"

#include <vector>

#include "HandleListAttribute.h"
#include "exclhost.h"

namespace
{
HRESULT StartFailed(DWORD dwError, DWORD* pdwWin32Error)
{
    *pdwWin32Error = dwError;
    return EXCLHOST_E_START_FAILED;
}

HRESULT Start(const std::wstring& strImage, const wchar_t* pszCommandLine, const std::wstring& strCurrentDir,
              HANDLE hInherited, CUniqueHandle* phProcess, DWORD* pdwWin32Error)
{
    // CreateProcessW may write into the command line: it gets a copy.
    std::vector<wchar_t> commandLine;
    if (pszCommandLine)
        commandLine.assign(pszCommandLine, pszCommandLine + wcslen(pszCommandLine) + 1);
    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = sizeof(si.StartupInfo);
    // No standard handles: neither program reads or writes them, and without
    // this the host's handle values would be copied into the program, where
    // they name nothing or, with inheritance on, the one handle it inherited.
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    // Neither program reads or writes a console: DETACHED_PROCESS gives them
    // none, so no window can appear and no console host has to be started for
    // them (CREATE_NO_WINDOW still makes one, some 30 ms per start under Wine).
    DWORD dwFlags = DETACHED_PROCESS;
    CHandleListAttribute handleList;
    if (hInherited)
    {
        if (FAILED(handleList.Init(hInherited, pdwWin32Error)))
            return EXCLHOST_E_START_FAILED;
        si.StartupInfo.cb = sizeof(si);
        si.lpAttributeList = handleList.Get();
        dwFlags |= EXTENDED_STARTUPINFO_PRESENT;
        if (!::SetHandleInformation(hInherited, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            return StartFailed(::GetLastError(), pdwWin32Error);
    }
    PROCESS_INFORMATION pi = {};
    const BOOL fStarted = ::CreateProcessW(strImage.c_str(), pszCommandLine ? commandLine.data() : nullptr, nullptr,
                                           nullptr, hInherited ? TRUE : FALSE, dwFlags, nullptr,
                                           strCurrentDir.empty() ? nullptr : strCurrentDir.c_str(), &si.StartupInfo,
                                           &pi);
    DWORD dwStartError = ::GetLastError();
    // The working folder is the program's own: when it is missing, the program
    // is not there either, which "directory name invalid" does not say.
    if (!fStarted && dwStartError == ERROR_DIRECTORY && !strCurrentDir.empty() &&
        ::GetFileAttributesW(strCurrentDir.c_str()) == INVALID_FILE_ATTRIBUTES)
        dwStartError = ERROR_PATH_NOT_FOUND;
    if (hInherited)
    {
        // Should this fail, the handle stays inheritable until its owner
        // closes it; the start itself is unaffected.
        ::SetHandleInformation(hInherited, HANDLE_FLAG_INHERIT, 0);
    }
    if (!fStarted)
        return StartFailed(dwStartError, pdwWin32Error);
    ::CloseHandle(pi.hThread); // the thread handle is not needed; the process handle keeps the exit code
    phProcess->Reset(pi.hProcess);
    return S_OK;
}
} // namespace

HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error)
{
    return Start(strImage, pszCommandLine, strCurrentDir, nullptr, phProcess, pdwWin32Error);
}

HRESULT StartProgramInheriting(const std::wstring& strImage, const wchar_t* pszCommandLine,
                               const std::wstring& strCurrentDir, HANDLE hInherited, CUniqueHandle* phProcess,
                               DWORD* pdwWin32Error)
{
    return Start(strImage, pszCommandLine, strCurrentDir, hInherited, phProcess, pdwWin32Error);
}
