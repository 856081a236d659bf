#include "RecordedSet.h"

#include <vector>

#include "AdapterRecord.h"
#include "Connections.h"
#include "ExclusionList.h"
#include "FenceCheck.h"
#include "NameRules.h"
#include "PolicyRead.h"
#include "ProfileTypes.h"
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

// The profiles where the report says the change made the lists as asked:
// an addition's where it put the name (not those that held it already,
// which no set of ours may claim), a removal's where the name is now out.
LONG ProfilesDone(const EXCLHOST_SET_RESULT& report, bool fAdd)
{
    LONG lProfiles = 0;
    for (const EXCLHOST_PROFILE_CHANGE& change : report.aProfiles)
    {
        const bool fGone = change.dwChange == EXCLHOST_CHANGE_REMOVED || change.dwChange == EXCLHOST_CHANGE_ALREADY_SO;
        if (fAdd ? change.dwChange == EXCLHOST_CHANGE_ADDED : fGone)
            lProfiles |= change.lProfileType;
    }
    return lProfiles;
}

// Saves the record when it says something new; S_FALSE when it does not.
HRESULT SaveIfChanged(CHeldRecord* pHeld, std::vector<CAdapterRecord>&& records)
{
    if (AdapterRecord::Equal(records, pHeld->records))
        return S_FALSE;
    const HRESULT hr = AdapterRecord::Save(pHeld->strPath, records);
    // What is held stays what the file says: a failed save leaves the old file.
    if (SUCCEEDED(hr))
        pHeld->records = std::move(records);
    return hr;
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

HRESULT Hold(DWORD dwLockTimeoutMs, CHeldRecord* pHeld)
{
    HRESULT hr = AdapterRecord::Path(&pHeld->strPath);
    if (SUCCEEDED(hr))
        hr = pHeld->lock.AcquireFor(pHeld->strPath, dwLockTimeoutMs);
    if (SUCCEEDED(hr))
        hr = AdapterRecord::Load(pHeld->strPath, &pHeld->records);
    return hr;
}

HRESULT SettleInFlight(DWORD dwPolicyTimeoutMs, CHeldRecord* pHeld)
{
    if (!ReconcilePlan::AnyInFlight(pHeld->records))
        return S_OK;
    CPolicySnapshot lists;
    if (FAILED(ReadPolicySnapshot(dwPolicyTimeoutMs, &lists)))
        return S_OK; // still in flight: a later set settles them
    std::vector<CAdapterRecord> settled;
    HRESULT hr = ReconcilePlan::Settle(pHeld->records, lists, &settled);
    if (SUCCEEDED(hr))
        hr = SaveIfChanged(pHeld, std::move(settled));
    return FAILED(hr) ? EXCLHOST_E_RECORD_NOT_WRITTEN : S_OK;
}

HRESULT Change(const CSetFolder& folder, const CRecordChange& change, CHeldRecord* pHeld, CSetOutputs* pOut,
               EXCLHOST_SET_RESULT* pReport, HRESULT* phrRecord)
{
    *phrRecord = S_FALSE;
    // Read before the write ahead, so that an addition is written ahead
    // only where the name is not listed: one in flight that the lists then
    // hold was ours.
    const CListsBefore before = folder.ReadBefore();
    LONG lNotListed = kAllProfiles;
    HRESULT hr = before.Usable() ? ReconcilePlan::NotListedIn(before.snapshot, change.strName, &lNotListed) : S_OK;
    if (FAILED(hr))
        return hr;
    // An addition whose lists were not read claims nothing: the record is
    // left as it is, and the set says it was not recorded.
    const bool fRecorded = before.Usable() || !change.fAdd;
    if (fRecorded)
    {
        std::vector<CAdapterRecord> ahead;
        hr = ReconcilePlan::Ahead(pHeld->records, change, lNotListed, TimeNow(), ToolName(), &ahead);
        if (SUCCEEDED(hr))
            hr = SaveIfChanged(pHeld, std::move(ahead));
        if (FAILED(hr))
        {
            *phrRecord = hr;
            pReport->hrReport = EXCLHOST_E_RECORD_NOT_WRITTEN;
            return EXCLHOST_E_RECORD_NOT_WRITTEN;
        }
    }
    const HRESULT hrSet = change.lWithin == 0
                              ? S_OK // no profile to touch: exclset's mask is never 0
                              : folder.Run(change.strName, !change.fAdd, change.lWithin, before, pOut, pReport);
    const bool fNotRun = change.lWithin == 0 || pOut->dwExitCode == EXCLHOST_EXIT_CODE_NOT_RUN;
    if (!fRecorded)
    {
        *phrRecord = pReport->hrReport;
        return hrSet;
    }
    // An outcome the report does not tell stays in flight, for the next
    // set or reconcile to settle from the lists.
    if (!fNotRun && FAILED(pReport->hrReport))
    {
        *phrRecord = pReport->hrReport;
        return hrSet;
    }
    std::vector<CAdapterRecord> after;
    hr = ReconcilePlan::After(pHeld->records, change, fNotRun ? 0 : ProfilesDone(*pReport, change.fAdd), &after);
    if (SUCCEEDED(hr))
        hr = SaveIfChanged(pHeld, std::move(after));
    *phrRecord = hr;
    return hrSet;
}

HRESULT SetWithRecord(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, bool fFirewallOn,
                      bool fReport, const CSetParameters& params, CRecordedSetOutcome* pOutcome)
{
    std::wstring strGuid;
    std::wstring strName;
    EXCLHOST_SET_RESULT& report = pOutcome->result;
    if (params.fWhatIf)
    {
        // Nothing but the reads: no lock, no record, no exclset.
        HRESULT hr = Resolve(pszConnection, pszAdapterGuid, &strName, &strGuid);
        if (SUCCEEDED(hr))
            pOutcome->strConnection = strName;
        // An off the fence refuses would change nothing: that is the answer.
        std::string strAnsi;
        if (SUCCEEDED(hr) && !fFirewallOn && SUCCEEDED(NameRules::ForSet(strName.c_str(), &strAnsi)))
            hr = FenceCheck::CheckOff(strName, &pOutcome->run.strDetail);
        if (SUCCEEDED(hr))
            hr = WhatIfSet(strName, fFirewallOn, kAllProfiles, params, &report);
        else
            report.hrReport = hr;
        return hr;
    }
    // The record's lock before the set's, as a reconcile takes them, so that
    // no two of them wait for each other; the record is read before anything
    // is written, so that a damaged one stops the set.
    CHeldRecord held;
    CSetFolder folder;
    HRESULT hr = Hold(params.dwLockTimeoutMs, &held);
    if (SUCCEEDED(hr) && pszConnection && !pszAdapterGuid)
    {
        // A refused name stops the set before any lock of the folder is waited for.
        std::string strAnsi;
        hr = NameRules::ForSet(pszConnection, &strAnsi);
    }
    if (SUCCEEDED(hr))
        hr = folder.Lock(pszExclsetPath, params, &pOutcome->run);
    if (SUCCEEDED(hr))
        hr = Resolve(pszConnection, pszAdapterGuid, &strName, &strGuid);
    std::string strAnsi;
    if (SUCCEEDED(hr))
        hr = NameRules::ForSet(strName.c_str(), &strAnsi);
    // The fence decides on the adapters as they are under the lock, before
    // the record is settled or written: a refused off leaves no trace.
    if (SUCCEEDED(hr) && !fFirewallOn)
        hr = FenceCheck::CheckOff(strName, &pOutcome->run.strDetail);
    bool fRecorded = false;
    if (SUCCEEDED(hr) && fFirewallOn)
        hr = HoldsName(held.records, strName, &fRecorded);
    if (SUCCEEDED(hr) && (fRecorded || !strGuid.empty()))
        hr = SettleInFlight(params.dwPolicyTimeoutMs, &held);
    if (FAILED(hr))
    {
        report.hrReport = hr;
        return hr;
    }
    const bool fConcerned = fFirewallOn ? fRecorded : !strGuid.empty();
    HRESULT hrSet = S_OK;
    if (fConcerned)
    {
        CRecordChange change;
        change.strAdapterGuid = fFirewallOn ? std::wstring() : strGuid; // an on clears every record of the name
        change.strName = strName;
        change.fAdd = !fFirewallOn;
        change.lWithin = kAllProfiles;
        hrSet = Change(folder, change, &held, &pOutcome->run, &report, &pOutcome->hrRecord);
    }
    else
    {
        // Both reads under the lock, so that no other set of this folder
        // comes between them and the run.
        const CListsBefore before = fReport ? folder.ReadBefore() : CListsBefore();
        hrSet = folder.Run(strName, fFirewallOn, kAllProfiles, before, &pOutcome->run, fReport ? &report : nullptr);
    }
    pOutcome->strConnection = pOutcome->run.dwExitCode == EXCLHOST_EXIT_CODE_NOT_RUN ? L"" : strName;
    if (pOutcome->strConnection.empty())
    {
        // Nothing was set, so nothing is recorded: a write ahead taken back
        // is no record of a set.
        if (SUCCEEDED(pOutcome->hrRecord))
            pOutcome->hrRecord = S_FALSE;
        return hrSet;
    }
    return SUCCEEDED(hrSet) && FAILED(pOutcome->hrRecord) ? EXCLHOST_S_NOT_RECORDED : hrSet;
}
} // namespace RecordedSet
} // namespace ExclHostImpl
