#include "SetRun.h"

#include <tlhelp32.h>

#include <string>

#include "LastErrorResult.h"
#include "NameFileProtocol.h"
#include "NameFileWriter.h"
#include "PolicyRead.h"
#include "NameRules.h"
#include "ProgramPath.h"
#include "ProgramStart.h"
#include "SetLock.h"
#include "UniqueHandle.h"
#include "exclhost.h"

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
HRESULT WhatIfResult(HRESULT hrBefore, const CSetReport& report)
{
    if (FAILED(hrBefore))
        return hrBefore;
    for (const auto& change : report.profiles)
    {
        if (change.dwChange == EXCLHOST_CHANGE_NOT_READ)
            return change.hrList;
    }
    return S_OK;
}

// The run itself, from the lock on.
HRESULT RunLocked(const std::wstring& strImage, const std::wstring& strFolder, const std::string& strAnsi,
                  bool fFirewallOn, const CSetParameters& params, const CSetLock& lock, CSetOutputs* pOut,
                  bool* pfEnded)
{
    *pfEnded = false;
    HRESULT hr = NameFileWriter::Write(strFolder, strAnsi, &pOut->dwWin32Error);
    if (FAILED(hr))
        return EXCLHOST_E_START_FAILED;

    CUniqueHandle hProcess;
    // exclset holds its own copy of the lock: whatever becomes of this host
    // from here on, no other set begins before that run has ended.
    hr = StartProgramHolding(strImage, fFirewallOn ? L"1" : L"0", strFolder, lock.Handle(), &hProcess,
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
    default:
        return EXCLHOST_E_SET_ABNORMAL_EXIT;
    }
}
} // namespace

HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               CSetOutputs* pOut, CSetReport* pReport)
{
    *pOut = CSetOutputs();
    std::string strAnsi;
    std::wstring strResolved;
    // A name asked under the lock is checked once it is known.
    const auto resolve = [&]() {
        bool fReport = true;
        HRESULT hrName = params.nameUnderLock(&strResolved, &fReport);
        if (SUCCEEDED(hrName))
            hrName = NameRules::ForSet(strResolved.c_str(), &strAnsi);
        pszConnection = strResolved.c_str();
        if (pReport)
            SetReport::MarkUnknown(hrName, pReport);
        if (!fReport)
            pReport = nullptr;
        return hrName;
    };
    HRESULT hr = params.nameUnderLock ? S_OK : NameRules::ForSet(pszConnection, &strAnsi);
    if (pReport)
        SetReport::MarkUnknown(hr, pReport);
    if (FAILED(hr))
        return hr;
    if (params.fWhatIf)
    {
        if (params.nameUnderLock && FAILED(hr = resolve()))
            return hr;
        // Nothing but the read: no lock, no name file, no exclset. Its report
        // is its answer.
        if (!pReport)
            return E_INVALIDARG;
        CPolicySnapshot before;
        const HRESULT hrBefore = ReadPolicySnapshot(params.dwPolicyTimeoutMs, &before);
        hr = SetReport::Compare(pszConnection, fFirewallOn, hrBefore, before, S_OK, nullptr, pReport);
        return FAILED(hr) ? hr : WhatIfResult(hrBefore, *pReport);
    }
    std::wstring strImage;
    hr = ProgramPath::Full(pszExclsetPath, &strImage);
    if (FAILED(hr))
    {
        pOut->dwWin32Error = Win32ErrorOf(hr);
        if (pReport)
            SetReport::MarkUnknown(hr, pReport);
        return hr;
    }
    // No name file goes into a folder that holds no set tool.
    const DWORD dwAttributes = ::GetFileAttributesW(strImage.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        pOut->dwWin32Error = dwAttributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_FILE_NOT_FOUND;
        if (pReport)
            SetReport::MarkUnknown(EXCLHOST_E_START_FAILED, pReport);
        return EXCLHOST_E_START_FAILED;
    }
    const std::wstring strFolder = ProgramPath::FolderOf(strImage);

    CSetLock lock;
    hr = lock.Acquire(strFolder, params.dwLockTimeoutMs, &pOut->dwWin32Error);
    if (FAILED(hr))
    {
        // Whose run keeps the folder locked, when it is an exclset's.
        if (hr == EXCLHOST_E_LOCK_TIMEOUT)
            pOut->dwProcessId = RunningExclsetOf(strImage);
        if (pReport)
            SetReport::MarkUnknown(hr, pReport);
        return hr;
    }
    if (params.nameUnderLock && FAILED(hr = resolve()))
        return hr;
    // Both reads under the lock, so that no other set of this folder comes
    // between them and the run.
    CPolicySnapshot before;
    const HRESULT hrBefore = pReport ? ReadPolicySnapshot(params.dwPolicyTimeoutMs, &before) : S_OK;
    bool fEnded = false;
    hr = RunLocked(strImage, strFolder, strAnsi, fFirewallOn, params, lock, pOut, &fEnded);
    if (!pReport)
        return hr;
    if (!fEnded)
    {
        SetReport::MarkUnknown(hr, pReport);
        return hr;
    }
    CPolicySnapshot after;
    const HRESULT hrAfter = ReadPolicySnapshot(params.dwPolicyTimeoutMs, &after);
    const HRESULT hrCompare = SetReport::Compare(pszConnection, fFirewallOn, hrBefore, before, hrAfter, &after, pReport);
    return FAILED(hrCompare) ? hrCompare : hr;
}
