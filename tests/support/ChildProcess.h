#pragma once
// Starting our programs the way the host does, and collecting their exit status.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

class CChildProcess
{
public:
    //! CreateProcessW(strImage, strCommandLine, ...): the command line is passed
    //! exactly as given, so "1" alone gives the child argc 1. Environment and
    //! standard handles are inherited from the test, none of its windows shown.
    bool Start(const std::wstring& strImage, const std::wstring& strCommandLine,
               const std::wstring& strCurrentDir = std::wstring());

    //! The exit code, or STILL_ACTIVE-like failure (~0u) when it does not end in time.
    DWORD Wait(DWORD dwTimeoutMs = 60000);
    HANDLE Handle() const { return m_hProcess.Get(); }
    DWORD Id() const { return m_dwId; }
    //! Ends a child that outlived its test.
    void Kill();

    ~CChildProcess() { Kill(); }

private:
    CUniqueHandle m_hProcess;
    DWORD m_dwId = 0;
};

constexpr DWORD kNoExit = ~0u;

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
