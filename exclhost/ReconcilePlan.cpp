#include "ReconcilePlan.h"

#include "ExclusionList.h"
#include "ProfileTypes.h"

namespace ExclHostImpl
{
namespace ReconcilePlan
{
namespace
{
// GUIDs are hex digits and dashes: ordinal, ignoring case, is the platform's rule for them.
bool SameGuid(const std::wstring& strA, const std::wstring& strB)
{
    return ::CompareStringOrdinal(strA.data(), static_cast<int>(strA.size()), strB.data(),
                                  static_cast<int>(strB.size()), TRUE) == CSTR_EQUAL;
}

// The adapter's name now stands where a list entry would: does that entry
// name the connection the record set?
HRESULT SameName(const std::wstring& strRecorded, const std::wstring& strNow, bool* pfSame)
{
    return ExclFw::ExclusionList::NameEquals(strRecorded.data(), strRecorded.size(), strNow.data(), strNow.size(),
                                             pfSame);
}

const CAdapterNow* FindByGuid(const std::vector<CAdapterNow>& adapters, const std::wstring& strGuid)
{
    for (const CAdapterNow& adapter : adapters)
    {
        if (SameGuid(adapter.strAdapterGuid, strGuid))
            return &adapter;
    }
    return nullptr;
}

HRESULT FindByName(const std::vector<CAdapterNow>& adapters, const std::wstring& strName,
                   const CAdapterNow** ppAdapter)
{
    *ppAdapter = nullptr;
    for (const CAdapterNow& adapter : adapters)
    {
        bool fSame = false;
        const HRESULT hr = SameName(strName, adapter.strName, &fSame);
        if (FAILED(hr))
            return hr;
        if (fSame)
        {
            *ppAdapter = &adapter;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT Decide(const CAdapterRecord& record, const std::vector<CAdapterNow>& adapters, CReconcileStep* pStep)
{
    pStep->record = record;
    if (const CAdapterNow* pAdapter = FindByGuid(adapters, record.strAdapterGuid))
    {
        bool fSame = false;
        const HRESULT hr = SameName(record.strName, pAdapter->strName, &fSame);
        if (FAILED(hr))
            return hr;
        pStep->action = fSame ? EReconcileAction::Keep : EReconcileAction::Rename;
        if (!fSame)
            pStep->strNewName = pAdapter->strName;
        return S_OK;
    }
    const CAdapterNow* pOther = nullptr;
    const HRESULT hr = FindByName(adapters, record.strName, &pOther);
    if (FAILED(hr))
        return hr;
    pStep->action = pOther ? EReconcileAction::RemoveTaken : EReconcileAction::Remove;
    if (pOther)
        pStep->strOtherAdapterGuid = pOther->strAdapterGuid;
    return S_OK;
}

// The name each step leaves in the lists for its record, if any.
const std::wstring* NameAfter(const CReconcileStep& step)
{
    switch (step.action)
    {
    case EReconcileAction::Keep:
        return &step.record.strName;
    case EReconcileAction::Rename:
        return &step.strNewName;
    default:
        return nullptr;
    }
}

// The profiles where a record that stays holds strName after the plan, the
// step at iSelf aside.
HRESULT HeldByOthers(const std::vector<CReconcileStep>& steps, size_t iSelf, const std::wstring& strName,
                     LONG* plHeld)
{
    *plHeld = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const std::wstring* pstrAfter = NameAfter(steps[i]);
        if (!pstrAfter || i == iSelf)
            continue;
        bool fSame = false;
        const HRESULT hr = SameName(strName, *pstrAfter, &fSame);
        if (FAILED(hr))
            return hr;
        if (fSame)
            *plHeld |= steps[i].record.lProfilesAdded;
    }
    return S_OK;
}

// Whether the record is the change's: its adapter's (any, for a change of
// every record of the name) and its name.
HRESULT IsChangesRecord(const CAdapterRecord& record, const CRecordChange& change, bool* pf)
{
    *pf = false;
    if (!change.strAdapterGuid.empty() && !SameGuid(record.strAdapterGuid, change.strAdapterGuid))
        return S_OK;
    return SameName(record.strName, change.strName, pf);
}
} // namespace

HRESULT StillHeld(const std::vector<CAdapterRecord>& records, const CReconcileStep& step, LONG* plHeld)
{
    *plHeld = 0;
    const CRecordChange old = RemovalOf(step, kAllProfiles);
    for (const CAdapterRecord& record : records)
    {
        bool fMine = false;
        const HRESULT hr = IsChangesRecord(record, old, &fMine);
        if (FAILED(hr))
            return hr;
        if (fMine)
            *plHeld |= record.lProfilesAdded;
    }
    return S_OK;
}

bool AnyInFlight(const std::vector<CAdapterRecord>& records)
{
    for (const CAdapterRecord& record : records)
    {
        if ((record.lProfilesAdding | record.lProfilesRemoving) != 0)
            return true;
    }
    return false;
}

HRESULT NotListedIn(const CPolicySnapshot& lists, const std::wstring& strName, LONG* plNotListed)
{
    *plNotListed = 0;
    for (const CListSnapshot& list : lists.lists)
    {
        if (FAILED(list.hrList))
            continue;
        bool fListed = false;
        for (const CEntrySnapshot& entry : list.entries)
        {
            if (entry.wVarType != VT_BSTR)
                continue;
            const HRESULT hr = SameName(strName, entry.strName, &fListed);
            if (FAILED(hr))
                return hr;
            if (fListed)
                break;
        }
        if (!fListed)
            *plNotListed |= list.lProfileType;
    }
    return S_OK;
}

HRESULT Settle(const std::vector<CAdapterRecord>& records, const CPolicySnapshot& lists,
               std::vector<CAdapterRecord>* pAfter)
{
    std::vector<CAdapterRecord> after;
    for (const CAdapterRecord& kept : records)
    {
        CAdapterRecord record = kept;
        const LONG lInFlight = record.lProfilesAdding | record.lProfilesRemoving;
        if (lInFlight != 0)
        {
            LONG lRead = 0;
            for (const CListSnapshot& list : lists.lists)
                lRead |= SUCCEEDED(list.hrList) ? list.lProfileType : 0;
            LONG lNotListed = 0;
            const HRESULT hr = NotListedIn(lists, record.strName, &lNotListed);
            if (FAILED(hr))
                return hr;
            const LONG lSettled = lInFlight & lRead;
            record.lProfilesAdded = (record.lProfilesAdded & ~lSettled) | (lSettled & ~lNotListed);
            record.lProfilesAdding &= ~lSettled;
            record.lProfilesRemoving &= ~lSettled;
        }
        if ((record.lProfilesAdded | record.lProfilesAdding | record.lProfilesRemoving) != 0)
            after.push_back(std::move(record));
    }
    *pAfter = std::move(after);
    return S_OK;
}

HRESULT Make(const std::vector<CAdapterRecord>& records, const std::vector<CAdapterNow>& adapters,
             std::vector<CReconcileStep>* pSteps)
{
    pSteps->clear();
    std::vector<CReconcileStep> steps(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const HRESULT hr = Decide(records[i], adapters, &steps[i]);
        if (FAILED(hr))
            return hr;
    }
    // Only once every step is decided is it known which names stay wanted.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        CReconcileStep& step = steps[i];
        if (step.action == EReconcileAction::Keep)
            continue;
        const HRESULT hr = HeldByOthers(steps, i, step.record.strName, &step.lNameStaysIn);
        if (FAILED(hr))
            return hr;
        step.fNameStays = step.lNameStaysIn != 0;
    }
    *pSteps = std::move(steps);
    return S_OK;
}

HRESULT MakeRestore(const std::vector<CAdapterRecord>& records, const std::wstring& strTool,
                    std::vector<CReconcileStep>* pSteps)
{
    pSteps->clear();
    const auto fRestored = [&strTool](const CAdapterRecord& record) {
        return strTool.empty() ||
               ::CompareStringOrdinal(record.strTool.data(), static_cast<int>(record.strTool.size()), strTool.data(),
                                      static_cast<int>(strTool.size()), TRUE) == CSTR_EQUAL;
    };
    std::vector<CReconcileStep> steps;
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (!fRestored(records[i]))
            continue;
        CReconcileStep step;
        step.record = records[i];
        step.action = EReconcileAction::Remove;
        // Held by a record that stays, or by one whose step comes later.
        for (size_t j = 0; j < records.size(); ++j)
        {
            if (j == i || (j < i && fRestored(records[j])))
                continue;
            bool fSame = false;
            const HRESULT hr = SameName(records[i].strName, records[j].strName, &fSame);
            if (FAILED(hr))
                return hr;
            if (fSame)
                step.lNameStaysIn |= records[j].lProfilesAdded;
        }
        step.lNameStaysIn &= step.record.lProfilesAdded;
        step.fNameStays = step.lNameStaysIn != 0;
        steps.push_back(std::move(step));
    }
    *pSteps = std::move(steps);
    return S_OK;
}

std::vector<CAdapterRecord> RecordsAfterRestore(const std::vector<CReconcileStep>& steps,
                                                const std::vector<CAdapterRecord>& records)
{
    std::vector<CAdapterRecord> after = records;
    for (const CReconcileStep& step : steps)
    {
        const CRecordChange removal = RemovalOf(step, kAllProfiles);
        if (FAILED(After(after, removal, removal.lWithin, &after)))
            return {};
    }
    return after;
}

CRecordChange AdditionOf(const CReconcileStep& step)
{
    CRecordChange change;
    change.strAdapterGuid = step.record.strAdapterGuid;
    change.strName = step.strNewName;
    change.fAdd = true;
    change.lWithin = step.record.lProfilesAdded;
    return change;
}

CRecordChange RemovalOf(const CReconcileStep& step, LONG lPresent)
{
    CRecordChange change;
    change.strAdapterGuid = step.record.strAdapterGuid;
    change.strName = step.record.strName;
    change.lWithin = step.record.lProfilesAdded & lPresent & ~step.lNameStaysIn;
    change.lLetGo = step.record.lProfilesAdded & step.lNameStaysIn;
    return change;
}

HRESULT Ahead(const std::vector<CAdapterRecord>& records, const CRecordChange& change, LONG lNotListed,
              ULONGLONG ullTimeNow, const std::wstring& strTool, std::vector<CAdapterRecord>* pAfter)
{
    std::vector<CAdapterRecord> after = records;
    bool fFound = false;
    for (CAdapterRecord& record : after)
    {
        bool fMine = false;
        const HRESULT hr = IsChangesRecord(record, change, &fMine);
        if (FAILED(hr))
            return hr;
        if (!fMine)
            continue;
        fFound = true;
        if (change.fAdd)
        {
            record.lProfilesAdding = change.lWithin & lNotListed & ~record.lProfilesAdded;
            record.ullTimeSet = ullTimeNow;
            record.strTool = strTool;
        }
        else
        {
            record.lProfilesRemoving = change.lWithin & record.lProfilesAdded;
        }
    }
    const LONG lAdding = change.lWithin & lNotListed;
    if (change.fAdd && !fFound && lAdding != 0)
    {
        CAdapterRecord record;
        record.strAdapterGuid = change.strAdapterGuid;
        record.strName = change.strName;
        record.lProfilesAdding = lAdding;
        record.ullTimeSet = ullTimeNow;
        record.strTool = strTool;
        after.push_back(std::move(record));
    }
    *pAfter = std::move(after);
    return S_OK;
}

HRESULT After(const std::vector<CAdapterRecord>& records, const CRecordChange& change, LONG lDone,
              std::vector<CAdapterRecord>* pAfter)
{
    std::vector<CAdapterRecord> after;
    for (const CAdapterRecord& kept : records)
    {
        CAdapterRecord record = kept;
        bool fMine = false;
        const HRESULT hr = IsChangesRecord(record, change, &fMine);
        if (FAILED(hr))
            return hr;
        if (fMine && change.fAdd)
        {
            record.lProfilesAdded |= lDone & change.lWithin;
            record.lProfilesAdding = 0;
        }
        else if (fMine)
        {
            record.lProfilesAdded &= ~((lDone & change.lWithin) | change.lLetGo);
            record.lProfilesRemoving = 0;
        }
        if ((record.lProfilesAdded | record.lProfilesAdding | record.lProfilesRemoving) != 0)
            after.push_back(std::move(record));
    }
    *pAfter = std::move(after);
    return S_OK;
}

std::vector<CAdapterRecord> RecordsAfter(const std::vector<CReconcileStep>& steps, ULONGLONG ullTimeNow,
                                         const std::wstring& strTool)
{
    std::vector<CAdapterRecord> records;
    records.reserve(steps.size());
    for (const CReconcileStep& step : steps)
        records.push_back(step.record);
    // Each change as the run makes it, every profile it may touch done.
    for (const CReconcileStep& step : steps)
    {
        if (step.action == EReconcileAction::Keep)
            continue;
        LONG lPresent = kAllProfiles;
        if (step.action == EReconcileAction::Rename)
        {
            const CRecordChange addition = AdditionOf(step);
            if (FAILED(Ahead(records, addition, kAllProfiles, ullTimeNow, strTool, &records)) ||
                FAILED(After(records, addition, addition.lWithin, &records)))
                return {};
            lPresent = addition.lWithin;
        }
        const CRecordChange removal = RemovalOf(step, lPresent);
        if (FAILED(After(records, removal, removal.lWithin, &records)))
            return {};
    }
    return records;
}
} // namespace ReconcilePlan
} // namespace ExclHostImpl
