#include "ExclsetRun.h"

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "exclhost.h"

namespace
{
HRESULT HostSet(const std::wstring& strImage, const std::wstring& strName, bool fFirewallOn, DWORD* pdwExit)
{
    // The first size asks for no report: the stand-in's log then holds
    // exclset's calls alone, none of the library's reads around the run.
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    result.cbSize = EXCLHOST_SET_RESULT_V1_0_SIZE;
    const HRESULT hr = ExclHostSetFirewall(strImage.c_str(), strName.c_str(), fFirewallOn ? TRUE : FALSE, nullptr, &result);
    *pdwExit = result.dwExitCode; // EXCLHOST_EXIT_CODE_NOT_RUN is kNoExit
    return hr;
}
} // namespace

CExclsetRun::CExclsetRun(const std::wstring& strProgramSubdir, const std::wstring& strProgramName)
    : m_strProgramPath(m_folder.AddProgram(kExclsetPath, strProgramName, strProgramSubdir))
{
}

CExclsetRun::~CExclsetRun()
{
    // The thread uses this object: it must end first. The library bounds the set.
    if (m_hSetThread)
        ::WaitForSingleObject(m_hSetThread.Get(), INFINITE);
}

std::wstring CExclsetRun::NameFilePath() const
{
    return m_strProgramPath.substr(0, m_strProgramPath.find_last_of(L'\\') + 1) + Contract::kNameFileName;
}

DWORD CExclsetRun::Set(const std::wstring& strName, bool fFirewallOn, HRESULT* phr)
{
    DWORD dwExit = kNoExit;
    const HRESULT hr = HostSet(ProgramPath(), strName, fFirewallOn, &dwExit);
    if (phr)
        *phr = hr;
    return dwExit;
}

DWORD WINAPI CExclsetRun::SetThreadMain(LPVOID pv)
{
    auto* pThis = static_cast<CExclsetRun*>(pv);
    pThis->m_hrSet = HostSet(pThis->ProgramPath(), pThis->m_strSetName, pThis->m_fSetOn, &pThis->m_dwSetExit);
    return 0;
}

bool CExclsetRun::StartSet(const std::wstring& strName, bool fFirewallOn)
{
    if (m_hSetThread)
        FinishSet();
    m_strSetName = strName;
    m_fSetOn = fFirewallOn;
    m_hrSet = E_PENDING;
    m_dwSetExit = kNoExit;
    m_hSetThread.Reset(::CreateThread(nullptr, 0, &CExclsetRun::SetThreadMain, this, 0, nullptr));
    return m_hSetThread.IsValid();
}

DWORD CExclsetRun::FinishSet(HRESULT* phr)
{
    if (m_hSetThread)
    {
        ::WaitForSingleObject(m_hSetThread.Get(), INFINITE);
        m_hSetThread.Reset();
    }
    if (phr)
        *phr = m_hrSet;
    return m_dwSetExit;
}

bool CExclsetRun::WriteNameFile(const std::string& strBytes) const
{
    return WriteBytes(NameFilePath(), strBytes);
}

bool CExclsetRun::Start(const std::wstring& strCommandLine)
{
    // Started from elsewhere, so that only the program's own folder can be
    // where the name file is found.
    return m_child.Start(ProgramPath(), strCommandLine, StartDir());
}

DWORD CExclsetRun::Run(const std::wstring& strCommandLine)
{
    if (!Start(strCommandLine))
    {
        ADD_FAILURE() << "cannot start the set tool, error " << ::GetLastError();
        return kNoExit;
    }
    return m_child.Wait();
}
