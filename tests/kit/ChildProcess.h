#pragma once
// Starting programs from a test, and collecting their exit status. The one
// place where tests call CreateProcessW: for what the host library does not
// do (an arbitrary command line, a program suspended or under a debugger,
// standard handles of the test's choosing).

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

constexpr DWORD kNoExit = ~0u;

//! CreateProcessW(strImage, strCommandLine, ...) with the command line exactly
//! as given ("1" alone gives the child argc 1), the environment inherited,
//! dwFlags as creation flags (CREATE_SUSPENDED, DEBUG_ONLY_THIS_PROCESS...),
//! psi's standard handles inherited when fInheritHandles. Under load Wine now
//! and then refuses a creation with ERROR_INTERNAL_ERROR: that is retried a
//! few times, since a test is about our programs, not about that. false with
//! the last error set when it could not start; *ppi then untouched.
bool CreateChild(const std::wstring& strImage, const std::wstring& strCommandLine, const std::wstring& strCurrentDir,
                 DWORD dwFlags, BOOL fInheritHandles, STARTUPINFOW* psi, PROCESS_INFORMATION* ppi);

//! A started child, ended by its handle if it outlives the holder.
class CChildProcess
{
public:
    //! CreateChild with the test's standard handles, none of its windows
    //! shown. The thread handle is kept only with CREATE_SUSPENDED (Resume).
    bool Start(const std::wstring& strImage, const std::wstring& strCommandLine,
               const std::wstring& strCurrentDir = std::wstring(), DWORD dwFlags = 0);
    //! Lets a child started with CREATE_SUSPENDED run.
    bool Resume();

    //! The exit code, or kNoExit when it does not end in time.
    DWORD Wait(DWORD dwTimeoutMs = 60000);
    HANDLE Handle() const { return m_hProcess.Get(); }
    DWORD Id() const { return m_dwId; }
    //! Ends a child that outlived its test.
    void Kill();

    CChildProcess() = default;
    ~CChildProcess() { Kill(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

private:
    CUniqueHandle m_hProcess;
    CUniqueHandle m_hThread;
    DWORD m_dwId = 0;
};

//! Sets (or, with nullptr, removes) a variable that children inherit; the
//! previous value is put back when the holder goes away.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const wchar_t* pszName, const wchar_t* pszValue);
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::wstring m_strName;
    std::wstring m_strOld;
    bool m_fHadOld = false;
};
