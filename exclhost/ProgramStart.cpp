#include "ProgramStart.h"

#include <vector>

#include "exclhost.h"

HRESULT StartProgram(const std::wstring& strImage, const wchar_t* pszCommandLine,
                     const std::wstring& strCurrentDir, CUniqueHandle* phProcess, DWORD* pdwWin32Error)
{
    // CreateProcessW may write into the command line: it gets a copy.
    std::vector<wchar_t> commandLine;
    if (pszCommandLine)
        commandLine.assign(pszCommandLine, pszCommandLine + wcslen(pszCommandLine) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Neither program reads or writes a console: DETACHED_PROCESS gives them
    // none, so no window can appear and no console host has to be started for
    // them (CREATE_NO_WINDOW still makes one, some 30 ms per start under Wine).
    if (!::CreateProcessW(strImage.c_str(), pszCommandLine ? commandLine.data() : nullptr, nullptr, nullptr,
                          FALSE, DETACHED_PROCESS, nullptr, strCurrentDir.empty() ? nullptr : strCurrentDir.c_str(),
                          &si, &pi))
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_START_FAILED;
    }
    ::CloseHandle(pi.hThread); // the thread handle is not needed; the process handle keeps the exit code
    phProcess->Reset(pi.hProcess);
    return S_OK;
}
