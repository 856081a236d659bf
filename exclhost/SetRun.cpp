#include "SetRun.h"

#include <string>

#include "LastErrorResult.h"
#include "NameFileProtocol.h"
#include "NameFileWriter.h"
#include "PolicyRead.h"
#include "NameRules.h"
#include "ProgramPath.h"
#include "ProgramStart.h"
#include "SetLock.h"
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

// The run itself, from the lock on; *phrBefore and *pBefore are the read
// before it when a report is wanted.
HRESULT RunLocked(const std::wstring& strImage, const std::wstring& strFolder, const std::string& strAnsi,
                  bool fFirewallOn, const CSetParameters& params, CSetLock* pLock, DWORD* pdwExitCode,
                  DWORD* pdwWin32Error, bool* pfEnded)
{
    *pfEnded = false;
    HRESULT hr = NameFileWriter::Write(strFolder, strAnsi, pdwWin32Error);
    if (FAILED(hr))
        return EXCLHOST_E_START_FAILED;

    CUniqueHandle hProcess;
    // exclset inherits the lock: whatever becomes of this host from here on,
    // no other set begins before that run has ended.
    hr = StartProgramInheriting(strImage, fFirewallOn ? L"1" : L"0", strFolder, pLock->Handle(), &hProcess,
                                pdwWin32Error);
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
        *pdwExitCode = STILL_ACTIVE;
        return EXCLHOST_E_SET_TIMEOUT;
    default:
        return LastErrorResult(pdwWin32Error);
    }
    *pfEnded = true;
    if (!::GetExitCodeProcess(hProcess.Get(), pdwExitCode))
        return LastErrorResult(pdwWin32Error);
    if (RemoveLeftNameFile(strFolder))
        return EXCLHOST_E_NAME_FILE_LEFT;
    switch (*pdwExitCode)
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
               DWORD* pdwExitCode, DWORD* pdwWin32Error, CSetReport* pReport)
{
    *pdwExitCode = EXCLHOST_EXIT_CODE_NOT_RUN;
    *pdwWin32Error = 0;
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
        // Nothing but the read: no lock, no name file, no exclset.
        CPolicySnapshot before;
        const HRESULT hrBefore = ReadPolicySnapshot(params.dwPolicyTimeoutMs, &before);
        hr = SetReport::Compare(pszConnection, fFirewallOn, hrBefore, before, S_OK, nullptr, pReport);
        return FAILED(hr) ? hr : hrBefore;
    }
    std::wstring strImage;
    hr = ProgramPath::Full(pszExclsetPath, &strImage);
    if (FAILED(hr))
    {
        *pdwWin32Error = Win32ErrorOf(hr);
        if (pReport)
            SetReport::MarkUnknown(hr, pReport);
        return hr;
    }
    // No name file goes into a folder that holds no set tool.
    const DWORD dwAttributes = ::GetFileAttributesW(strImage.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        *pdwWin32Error = dwAttributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_FILE_NOT_FOUND;
        if (pReport)
            SetReport::MarkUnknown(EXCLHOST_E_START_FAILED, pReport);
        return EXCLHOST_E_START_FAILED;
    }
    const std::wstring strFolder = ProgramPath::FolderOf(strImage);

    CSetLock lock;
    hr = lock.Acquire(strFolder, params.dwLockTimeoutMs, pdwWin32Error);
    if (FAILED(hr))
    {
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
    hr = RunLocked(strImage, strFolder, strAnsi, fFirewallOn, params, &lock, pdwExitCode, pdwWin32Error, &fEnded);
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
