#include "RecordedSet.h"

#include <vector>

#include "AdapterRecord.h"
#include "Connections.h"
#include "ExclusionList.h"
#include "RecordLock.h"

namespace ExclHostImpl
{
namespace RecordedSet
{
namespace
{
bool SameName(const std::wstring& strA, const std::wstring& strB, HRESULT* phr)
{
    bool fEqual = false;
    *phr = ExclFw::ExclusionList::NameEquals(strA.data(), strA.size(), strB.data(), strB.size(), &fEqual);
    return SUCCEEDED(*phr) && fEqual;
}

HRESULT HoldsName(const std::vector<CAdapterRecord>& records, const std::wstring& strName, bool* pfHeld)
{
    *pfHeld = false;
    HRESULT hr = S_OK;
    for (const CAdapterRecord& record : records)
    {
        if (SameName(record.strName, strName, &hr))
            *pfHeld = true;
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The profiles whose list the report says now holds the name because this
// set put it there (off), or no longer holds it (on).
LONG ProfilesWith(const EXCLHOST_SET_RESULT& report, bool fFirewallOn)
{
    LONG lProfiles = 0;
    for (const EXCLHOST_PROFILE_CHANGE& change : report.aProfiles)
    {
        const bool fGone = change.dwChange == EXCLHOST_CHANGE_REMOVED || change.dwChange == EXCLHOST_CHANGE_ALREADY_SO;
        if (fFirewallOn ? fGone : change.dwChange == EXCLHOST_CHANGE_ADDED)
            lProfiles |= change.lProfileType;
    }
    return lProfiles;
}

// The record after the set: an off for an adapter's name adds the profiles
// it added to that adapter's record of the name; an on takes the profiles it
// cleared out of every record of the name (one left with none is dropped).
// *pfChanged says whether anything is to be saved.
HRESULT Apply(const std::wstring& strName, const std::wstring& strAdapterGuid, bool fFirewallOn,
              const EXCLHOST_SET_RESULT& report, std::vector<CAdapterRecord>* pRecords, bool* pfChanged)
{
    *pfChanged = false;
    const LONG lProfiles = ProfilesWith(report, fFirewallOn);
    HRESULT hr = S_OK;
    std::vector<CAdapterRecord> kept;
    LONG lHeld = 0;
    for (CAdapterRecord& record : *pRecords)
    {
        const bool fSame = SameName(record.strName, strName, &hr);
        if (FAILED(hr))
            return hr;
        if (fSame && fFirewallOn)
        {
            record.lProfilesAdded &= ~lProfiles;
            *pfChanged = *pfChanged || lProfiles != 0;
            if (record.lProfilesAdded == 0)
                continue;
        }
        else if (fSame && record.strAdapterGuid == strAdapterGuid)
        {
            // One record per adapter and name: its profiles and the newest set.
            lHeld |= record.lProfilesAdded;
            *pfChanged = true;
            continue;
        }
        kept.push_back(record);
    }
    if (!fFirewallOn && !strAdapterGuid.empty() && (lProfiles | lHeld) != 0)
    {
        CAdapterRecord record;
        record.strAdapterGuid = strAdapterGuid;
        record.strName = strName;
        record.lProfilesAdded = lProfiles | lHeld;
        record.ullTimeSet = TimeNow();
        record.strTool = ToolName();
        kept.push_back(record);
        *pfChanged = true;
    }
    *pRecords = std::move(kept);
    return S_OK;
}

// Under the set's lock: the name to set and the adapter it belongs to now.
HRESULT Resolve(LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, std::wstring* pstrName, std::wstring* pstrGuid)
{
    std::vector<CConnection> connections;
    HRESULT hr = Connections::List(&connections);
    if (pszAdapterGuid)
    {
        if (FAILED(hr))
            return hr;
        const CConnection* pConnection = Connections::FindByGuid(connections, pszAdapterGuid);
        if (!pConnection)
            return EXCLHOST_E_ADAPTER_UNKNOWN;
        *pstrName = pConnection->strName;
        *pstrGuid = pConnection->strAdapterGuid;
        return S_OK;
    }
    *pstrName = pszConnection;
    // Connections that cannot be listed make no record, and stop no set.
    if (FAILED(hr))
        return S_OK;
    for (const CConnection& connection : connections)
    {
        if (SameName(connection.strName, *pstrName, &hr))
        {
            *pstrGuid = connection.strAdapterGuid;
            break;
        }
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
} // namespace

std::wstring ToolName()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
        return L"?"; // a path too long for the buffer: the record still says it was set
    const std::wstring strPath(szPath, cch);
    const size_t iSlash = strPath.find_last_of(L"\\/");
    return iSlash == std::wstring::npos ? strPath : strPath.substr(iSlash + 1);
}

ULONGLONG TimeNow()
{
    FILETIME ft = {};
    ::GetSystemTimeAsFileTime(&ft);
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

HRESULT Run(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, bool fFirewallOn,
            bool fReport, CSetParameters params, CRecordedSetOutcome* pOutcome)
{
    std::wstring strGuid;
    std::wstring strSet;
    std::vector<CAdapterRecord> records;
    bool fRecordConcerned = false;
    params.nameUnderLock = [&](std::wstring* pstrName, bool* pfReport) {
        HRESULT hrName = Resolve(pszConnection, pszAdapterGuid, pstrName, &strGuid);
        if (SUCCEEDED(hrName))
            strSet = *pstrName;
        bool fRecorded = false;
        if (SUCCEEDED(hrName) && fFirewallOn)
            hrName = HoldsName(records, strSet, &fRecorded);
        fRecordConcerned = fFirewallOn ? fRecorded : !strGuid.empty();
        *pfReport = fReport || fRecordConcerned;
        return hrName;
    };
    if (params.fWhatIf)
    {
        const HRESULT hr =
            RunSet(pszExclsetPath, pszConnection, fFirewallOn, params, &pOutcome->run, &pOutcome->result);
        pOutcome->strConnection = strSet;
        return hr;
    }
    // The record's lock before the set's, as a reconcile takes them, so that
    // no two of them wait for each other; the record is read before anything
    // is written, so that a damaged one stops the set.
    std::wstring strPath;
    AdapterRecord::CRecordLock recordLock;
    HRESULT hr = AdapterRecord::Path(&strPath);
    if (SUCCEEDED(hr))
        hr = recordLock.AcquireFor(strPath, params.dwLockTimeoutMs);
    if (SUCCEEDED(hr))
        hr = AdapterRecord::Load(strPath, &records);
    if (FAILED(hr))
    {
        SetReport::MarkUnknown(hr, &pOutcome->result);
        return hr;
    }
    const HRESULT hrSet = RunSet(pszExclsetPath, pszConnection, fFirewallOn, params, &pOutcome->run, &pOutcome->result);
    pOutcome->strConnection = pOutcome->run.dwExitCode == EXCLHOST_EXIT_CODE_NOT_RUN ? L"" : strSet;
    if (pOutcome->strConnection.empty())
        return hrSet; // nothing was set, so nothing is recorded
    // A run that changed lists in part is recorded for the part its report
    // shows; a set that the record does not concern read nothing for it.
    if (!fRecordConcerned)
    {
        pOutcome->hrRecord = S_FALSE;
    }
    else if (FAILED(pOutcome->result.hrReport))
    {
        pOutcome->hrRecord = pOutcome->result.hrReport;
    }
    else
    {
        bool fChanged = false;
        pOutcome->hrRecord = Apply(strSet, strGuid, fFirewallOn, pOutcome->result, &records, &fChanged);
        if (SUCCEEDED(pOutcome->hrRecord))
            pOutcome->hrRecord = fChanged ? AdapterRecord::Save(strPath, records) : S_FALSE;
    }
    return SUCCEEDED(hrSet) && FAILED(pOutcome->hrRecord) ? EXCLHOST_S_NOT_RECORDED : hrSet;
}
} // namespace RecordedSet
} // namespace ExclHostImpl
