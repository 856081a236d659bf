#include "SetRun.h"

#include <tlhelp32.h>

#include <string>

#include "FenceCheck.h"
#include "LastErrorResult.h"
#include "NameFileProtocol.h"
#include "NameFileWriter.h"
#include "PolicyRead.h"
#include "NameRules.h"
#include "ProgramPath.h"
#include "ProgramStart.h"
#include "ProfileTypes.h"
#include "ProgramIdentity.h"
#include "SetLock.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace ExclHostImpl
{
static_assert(EXCLHOST_EXIT_CODE_NOT_RUN == NameFileProtocol::kExitNotRun,
              "the header's \"did not run\" is the protocol's");

namespace
{
// The name file outlived the run: the set tool never took the name, and the
// next run must not take it either.
bool RemoveLeftNameFile(const std::wstring& strFolder)
{
    const std::wstring strPath = NameFileWriter::PathIn(strFolder);
    if (::GetFileAttributesW(strPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    ::DeleteFileW(strPath.c_str()); // if even this fails, the next set replaces the file before its run
    return true;
}

// A process still running the exclset at strImage, or 0 when there is none
// (or none could be told). The first found is named: one folder's runs are
// serialised, so there is one unless a host that takes no lock started more.
DWORD RunningExclsetOf(const std::wstring& strImage)
{
    const CUniqueFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot)
        return 0; // only a detail of a failure already reported
    const std::wstring strWanted = ProgramPath::Canonical(strImage);
    const std::wstring strFileName = strImage.substr(strImage.find_last_of(L"\\/") + 1);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL f = ::Process32FirstW(hSnapshot.Get(), &entry); f; f = ::Process32NextW(hSnapshot.Get(), &entry))
    {
        // The name alone rules out most processes before any is opened.
        if (::CompareStringOrdinal(entry.szExeFile, -1, strFileName.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        const CUniqueHandle hProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t szImage[MAX_PATH] = {};
        DWORD cch = MAX_PATH;
        DWORD dwExit = 0;
        if (hProcess && ::QueryFullProcessImageNameW(hProcess.Get(), 0, szImage, &cch) &&
            ::GetExitCodeProcess(hProcess.Get(), &dwExit) && dwExit == STILL_ACTIVE &&
            ProgramPath::Canonical(std::wstring(szImage, cch)) == strWanted)
            return entry.th32ProcessID;
    }
    return 0;
}

// A what-if answers only from lists that were read: the first current
// profile's failed read is its result.
HRESULT WhatIfResult(const EXCLHOST_SET_RESULT& report)
{
    for (const auto& change : report.aProfiles)
    {
        if (change.dwChange == EXCLHOST_CHANGE_NOT_READ)
            return change.hrList;
    }
    return S_OK;
}

// The host's one token for every current profile; the strict mask form for fewer.
std::wstring CommandLine(bool fFirewallOn, LONG lWithin)
{
    std::wstring str = fFirewallOn ? L"1" : L"0";
    if (lWithin != kAllProfiles)
        str += L" " + std::to_wstring(lWithin);
    return str;
}

// The run itself, from the lock on.
HRESULT RunLocked(const std::wstring& strImage, const std::wstring& strFolder, const std::string& strAnsi,
                  const std::wstring& strCommandLine, const CSetParameters& params, const CSetLock& lock,
                  CSetOutputs* pOut, bool* pfEnded)
{
    *pfEnded = false;
    HRESULT hr = NameFileWriter::Write(strFolder, strAnsi, &pOut->dwWin32Error);
    if (FAILED(hr))
        return EXCLHOST_E_START_FAILED;

    CUniqueHandle hProcess;
    // exclset holds its own copy of the lock: whatever becomes of this host
    // from here on, no other set begins before that run has ended.
    hr = StartProgramHolding(strImage, strCommandLine.c_str(), strFolder, lock.Handle(), &hProcess,
                             &pOut->dwWin32Error);
    if (FAILED(hr))
    {
        RemoveLeftNameFile(strFolder);
        return hr;
    }
    switch (::WaitForSingleObject(hProcess.Get(), params.dwRunTimeoutMs))
    {
    case WAIT_OBJECT_0:
        break;
    case WAIT_TIMEOUT:
        // Left running: ending it halfway through a list write would be worse.
        // Its own copy of the lock keeps the folder locked until it ends.
        pOut->dwExitCode = STILL_ACTIVE;
        pOut->dwProcessId = ::GetProcessId(hProcess.Get());
        return EXCLHOST_E_SET_TIMEOUT;
    default:
        return LastErrorResult(&pOut->dwWin32Error);
    }
    *pfEnded = true;
    if (!::GetExitCodeProcess(hProcess.Get(), &pOut->dwExitCode))
        return LastErrorResult(&pOut->dwWin32Error);
    if (RemoveLeftNameFile(strFolder))
        return EXCLHOST_E_NAME_FILE_LEFT;
    switch (pOut->dwExitCode)
    {
    case 0:
        return S_OK;
    case 1:
        return EXCLHOST_E_SET_FAILED;
    case NameFileProtocol::kExitRefusedByFence:
        pOut->strDetail = FenceCheck::ExclsetRefusalDetail();
        return EXCLHOST_E_REFUSED_BY_POLICY;
    default:
        return EXCLHOST_E_SET_ABNORMAL_EXIT;
    }
}
} // namespace

HRESULT CSetFolder::Lock(LPCWSTR pszExclsetPath, const CSetParameters& params, CSetOutputs* pOut)
{
    m_params = params;
    HRESULT hr = ProgramPath::Full(pszExclsetPath, &m_strImage);
    if (FAILED(hr))
    {
        pOut->dwWin32Error = Win32ErrorOf(hr);
        return hr;
    }
    // No name file goes into a folder that holds no set tool.
    const DWORD dwAttributes = ::GetFileAttributesW(m_strImage.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        pOut->dwWin32Error = dwAttributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_FILE_NOT_FOUND;
        return EXCLHOST_E_START_FAILED;
    }
    // Nor into one whose program is another: the query server, started in
    // its place, would serve the pipe and leave the name for a later run.
    hr = ProgramIdentity::CheckSetTool(m_strImage, &pOut->dwWin32Error);
    if (FAILED(hr))
        return hr;
    m_strFolder = ProgramPath::FolderOf(m_strImage);
    hr = m_lock.Acquire(m_strFolder, params.dwLockTimeoutMs, &pOut->dwWin32Error);
    // Whose run keeps the folder locked, when it is an exclset's.
    if (hr == EXCLHOST_E_LOCK_TIMEOUT)
        pOut->dwProcessId = RunningExclsetOf(m_strImage);
    return hr;
}

CListsBefore CSetFolder::ReadBefore() const
{
    CListsBefore before;
    before.fRead = true;
    before.hr = ReadPolicySnapshot(m_params.dwPolicyTimeoutMs, &before.snapshot);
    return before;
}

HRESULT CSetFolder::Run(const std::wstring& strName, bool fFirewallOn, LONG lWithin, const CListsBefore& before,
                        CSetOutputs* pOut, EXCLHOST_SET_RESULT* pReport) const
{
    std::string strAnsi;
    HRESULT hr = NameRules::ForSet(strName.c_str(), &strAnsi);
    if (SUCCEEDED(hr) && strName.find(L'\0') != std::wstring::npos)
        hr = EXCLHOST_E_NAME_BAD_CHARACTER; // the name file would hold less than the name
    if (FAILED(hr))
    {
        if (pReport)
            pReport->hrReport = hr;
        return hr;
    }
    bool fEnded = false;
    hr = RunLocked(m_strImage, m_strFolder, strAnsi, CommandLine(fFirewallOn, lWithin), m_params, m_lock, pOut,
                   &fEnded);
    if (!pReport)
        return hr;
    // A report says why it is none: the failure that ended the set before
    // its lists were compared, or the comparison's own.
    if (!fEnded || !before.Usable())
    {
        pReport->hrReport = fEnded && before.fRead ? before.hr : FAILED(hr) ? hr : E_FAIL;
        return hr;
    }
    CPolicySnapshot after;
    const HRESULT hrAfter = ReadPolicySnapshot(m_params.dwPolicyTimeoutMs, &after);
    const HRESULT hrReport =
        SetReport::Compare(strName, fFirewallOn, before.snapshot, hrAfter, &after, pReport, lWithin);
    return FAILED(hrReport) ? hrReport : hr;
}

HRESULT WhatIfSet(const std::wstring& strName, bool fFirewallOn, LONG lWithin, const CSetParameters& params,
                  EXCLHOST_SET_RESULT* pReport)
{
    std::string strAnsi;
    HRESULT hr = NameRules::ForSet(strName.c_str(), &strAnsi);
    if (SUCCEEDED(hr))
    {
        CPolicySnapshot before;
        hr = ReadPolicySnapshot(params.dwPolicyTimeoutMs, &before);
        if (SUCCEEDED(hr))
            hr = SetReport::Compare(strName, fFirewallOn, before, S_OK, nullptr, pReport, lWithin);
        if (SUCCEEDED(hr))
            return WhatIfResult(*pReport);
    }
    pReport->hrReport = hr;
    return hr;
}

HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               CSetOutputs* pOut, EXCLHOST_SET_RESULT* pReport)
{
    *pOut = CSetOutputs();
    std::string strAnsi;
    HRESULT hr = NameRules::ForSet(pszConnection, &strAnsi);
    if (SUCCEEDED(hr) && params.fWhatIf)
        return pReport ? WhatIfSet(pszConnection, fFirewallOn, kAllProfiles, params, pReport) : E_INVALIDARG;
    CSetFolder folder;
    if (SUCCEEDED(hr))
        hr = folder.Lock(pszExclsetPath, params, pOut);
    if (FAILED(hr))
    {
        if (pReport)
            pReport->hrReport = hr;
        return hr;
    }
    // Both reads under the lock, so that no other set of this folder comes
    // between them and the run.
    const CListsBefore before = pReport ? folder.ReadBefore() : CListsBefore();
    return folder.Run(pszConnection, fFirewallOn, kAllProfiles, before, pOut, pReport);
}
} // namespace ExclHostImpl
