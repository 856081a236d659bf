#include "ReconcilePlan.h"

#include "ExclusionList.h"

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

// Whether a record that stays still holds strName after the plan.
HRESULT StillHeld(const std::vector<CReconcileStep>& steps, const std::wstring& strName, bool* pfHeld)
{
    *pfHeld = false;
    for (const CReconcileStep& step : steps)
    {
        const std::wstring* pstrAfter = NameAfter(step);
        if (!pstrAfter)
            continue;
        const HRESULT hr = SameName(strName, *pstrAfter, pfHeld);
        if (FAILED(hr) || *pfHeld)
            return hr;
    }
    return S_OK;
}
} // namespace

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
    for (CReconcileStep& step : steps)
    {
        if (step.action == EReconcileAction::Keep)
            continue;
        const HRESULT hr = StillHeld(steps, step.record.strName, &step.fNameStays);
        if (FAILED(hr))
            return hr;
    }
    *pSteps = std::move(steps);
    return S_OK;
}

std::vector<CAdapterRecord> RecordsAfter(const std::vector<CReconcileStep>& steps, ULONGLONG ullTimeNow,
                                         const std::wstring& strTool)
{
    std::vector<CAdapterRecord> records;
    for (const CReconcileStep& step : steps)
    {
        if (!NameAfter(step))
            continue;
        CAdapterRecord record = step.record;
        if (step.action == EReconcileAction::Rename)
        {
            record.strName = step.strNewName;
            record.ullTimeSet = ullTimeNow;
            record.strTool = strTool;
        }
        // Two records of one adapter meet when it was set under two names and
        // now has one of them: one record says it all. Names as strings here,
        // since both came from the same adapter's name.
        bool fRepeat = false;
        for (const CAdapterRecord& kept : records)
            fRepeat = fRepeat || (SameGuid(kept.strAdapterGuid, record.strAdapterGuid) && kept.strName == record.strName);
        if (!fRepeat)
            records.push_back(std::move(record));
    }
    return records;
}
} // namespace ReconcilePlan
} // namespace ExclHostImpl
