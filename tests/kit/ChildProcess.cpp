#include "ChildProcess.h"

#include <vector>

namespace
{
// How often a start that fails with ERROR_INTERNAL_ERROR is made.
constexpr int kInternalErrorTries = 3;
} // namespace

bool CreateChild(const std::wstring& strImage, const std::wstring& strCommandLine, const std::wstring& strCurrentDir,
                 DWORD dwFlags, BOOL fInheritHandles, STARTUPINFOW* psi, PROCESS_INFORMATION* ppi)
{
    // CreateProcessW may write into the command line: it gets a copy.
    std::vector<wchar_t> commandLine(strCommandLine.begin(), strCommandLine.end());
    commandLine.push_back(L'\0');
    // Wine reports a child that died in its own start-up as ERROR_INTERNAL_ERROR.
    // The known cause, a randomised address space that leaves the shared user
    // data page's address taken, is removed by scripts/wine-session and
    // scripts/wine-run; under load one start in some thousands still fails so,
    // with nothing of the child run. The product reports it as it is; a test
    // starts again, a few times, so that the suite does not fail on it. Any
    // other failure is the test's answer.
    for (int iTry = 1;; ++iTry)
    {
        if (::CreateProcessW(strImage.c_str(), commandLine.data(), nullptr, nullptr, fInheritHandles, dwFlags,
                             nullptr, strCurrentDir.empty() ? nullptr : strCurrentDir.c_str(), psi, ppi))
            return true;
        if (::GetLastError() != ERROR_INTERNAL_ERROR || iTry == kInternalErrorTries)
            return false;
        // The copy may have been written into: the next try gets it afresh.
        commandLine.assign(strCommandLine.begin(), strCommandLine.end());
        commandLine.push_back(L'\0');
    }
}

bool CChildProcess::Start(const std::wstring& strImage, const std::wstring& strCommandLine,
                          const std::wstring& strCurrentDir, DWORD dwFlags)
{
    Kill();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateChild(strImage, strCommandLine, strCurrentDir, dwFlags, FALSE, &si, &pi))
        return false;
    // The process handle is kept: Wine forgets an exited process, and its exit
    // code, once no handle to it is open.
    m_hProcess.Reset(pi.hProcess);
    m_hThread.Reset(pi.hThread);
    if (!(dwFlags & CREATE_SUSPENDED))
        m_hThread.Reset();
    m_dwId = pi.dwProcessId;
    return true;
}

bool CChildProcess::Resume()
{
    return m_hThread && ::ResumeThread(m_hThread.Get()) != static_cast<DWORD>(-1);
}

DWORD CChildProcess::Wait(DWORD dwTimeoutMs)
{
    if (!m_hProcess)
        return kNoExit;
    if (::WaitForSingleObject(m_hProcess.Get(), dwTimeoutMs) != WAIT_OBJECT_0)
        return kNoExit;
    DWORD dwExit = kNoExit;
    ::GetExitCodeProcess(m_hProcess.Get(), &dwExit);
    return dwExit;
}

void CChildProcess::Kill()
{
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT)
    {
        ::TerminateProcess(m_hProcess.Get(), 99);
        ::WaitForSingleObject(m_hProcess.Get(), 5000);
    }
    m_hProcess.Reset();
    m_hThread.Reset();
}

CScopedEnvironment::CScopedEnvironment(const wchar_t* pszName, const wchar_t* pszValue)
    : m_strName(pszName)
{
    const DWORD cch = ::GetEnvironmentVariableW(pszName, nullptr, 0);
    if (cch)
    {
        m_strOld.resize(cch);
        m_strOld.resize(::GetEnvironmentVariableW(pszName, &m_strOld[0], cch));
        m_fHadOld = true;
    }
    ::SetEnvironmentVariableW(pszName, pszValue);
}

CScopedEnvironment::~CScopedEnvironment()
{
    ::SetEnvironmentVariableW(m_strName.c_str(), m_fHadOld ? m_strOld.c_str() : nullptr);
}
