#include "ReconcileRun.h"

#include <cwchar>
#include <limits>
#include <string>

#include "AdapterRecord.h"
#include "Connections.h"
#include "ReconcilePlan.h"
#include "RecordLock.h"
#include "RecordedSet.h"

namespace ExclHostImpl
{
namespace ReconcileRun
{
namespace
{
template <size_t N> void PutText(const std::wstring& str, WCHAR (&sz)[N])
{
    // GUIDs and set names (at most 254 units) fit; anything longer is cut, never overrun.
    const size_t cch = str.size() < N ? str.size() : N - 1;
    std::wmemcpy(sz, str.data(), cch);
    sz[cch] = L'\0';
}

DWORD ActionCode(EReconcileAction action)
{
    switch (action)
    {
    case EReconcileAction::Keep: return EXCLHOST_RECONCILE_KEEP;
    case EReconcileAction::Rename: return EXCLHOST_RECONCILE_RENAME;
    case EReconcileAction::Remove: return EXCLHOST_RECONCILE_REMOVE;
    case EReconcileAction::RemoveTaken: return EXCLHOST_RECONCILE_REMOVE_TAKEN;
    }
    return 0;
}

// One set by name of the step, its report into aChanges.
HRESULT SetName(LPCWSTR pszExclsetPath, const std::wstring& strName, bool fFirewallOn, const CSetParameters& params,
                EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT], LONG* plAdded)
{
    CSetOutputs out;
    EXCLHOST_SET_RESULT report = EXCLHOST_SET_RESULT_INIT;
    const HRESULT hr = RunSet(pszExclsetPath, strName.c_str(), fFirewallOn, params, &out, &report);
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
    {
        aChanges[i] = report.aProfiles[i];
        if (report.aProfiles[i].dwChange == EXCLHOST_CHANGE_ADDED)
            *plAdded |= report.aProfiles[i].lProfileType;
    }
    return hr;
}

void MarkUnknown(EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT])
{
    EXCLHOST_SET_RESULT none = EXCLHOST_SET_RESULT_INIT;
    SetReport::MarkUnknown(S_OK, &none);
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
        aChanges[i] = none.aProfiles[i];
}

HRESULT AdaptersNow(std::vector<CAdapterNow>* pAdapters)
{
    std::vector<CConnection> connections;
    const HRESULT hr = Connections::List(&connections);
    if (FAILED(hr))
        return hr;
    for (const CConnection& connection : connections)
        pAdapters->push_back({connection.strAdapterGuid, connection.strName});
    return S_OK;
}
} // namespace

HRESULT Run(LPCWSTR pszExclsetPath, const CSetParameters& params, std::vector<EXCLHOST_RECONCILE_STEP>* pSteps,
            HRESULT* phrRecord)
{
    pSteps->clear();
    *phrRecord = S_FALSE;
    // The record's lock from its load to its save: no set in between can
    // make the plan wrong, and the steps' sets take the set's lock after it,
    // as every set does.
    std::wstring strPath;
    AdapterRecord::CRecordLock recordLock;
    std::vector<CAdapterRecord> records;
    std::vector<CAdapterNow> adapters;
    std::vector<CReconcileStep> plan;
    HRESULT hr = AdapterRecord::Path(&strPath);
    if (SUCCEEDED(hr))
        hr = recordLock.AcquireFor(strPath, params.dwLockTimeoutMs);
    if (SUCCEEDED(hr))
        hr = AdapterRecord::Load(strPath, &records);
    if (SUCCEEDED(hr))
        hr = AdaptersNow(&adapters);
    if (SUCCEEDED(hr))
        hr = ReconcilePlan::Make(records, adapters, &plan);
    if (FAILED(hr))
        return hr;

    bool fAllDone = true;
    std::vector<LONG> added(plan.size(), 0);
    for (size_t i = 0; i < plan.size(); ++i)
    {
        CReconcileStep& step = plan[i];
        EXCLHOST_RECONCILE_STEP out = {};
        out.dwAction = ActionCode(step.action);
        PutText(step.record.strAdapterGuid, out.szAdapterGuid);
        PutText(step.record.strName, out.szName);
        PutText(step.strNewName, out.szNewName);
        PutText(step.strOtherAdapterGuid, out.szOtherAdapterGuid);
        MarkUnknown(out.aRemoved);
        MarkUnknown(out.aAdded);
        LONG lIgnored = 0;
        if (step.action != EReconcileAction::Keep && !step.fNameStays)
            out.hrStep = SetName(pszExclsetPath, step.record.strName, true, params, out.aRemoved, &lIgnored);
        if (SUCCEEDED(out.hrStep) && step.action == EReconcileAction::Rename)
            out.hrStep = SetName(pszExclsetPath, step.strNewName, false, params, out.aAdded, &added[i]);
        // A step that failed leaves its record as it was, for the next reconcile.
        if (FAILED(out.hrStep))
        {
            fAllDone = false;
            step.action = EReconcileAction::Keep;
        }
        pSteps->push_back(out);
    }
    if (params.fWhatIf)
        return fAllDone ? S_OK : S_FALSE;

    bool fChanged = false;
    for (const CReconcileStep& step : plan)
        fChanged = fChanged || step.action != EReconcileAction::Keep;
    if (fChanged)
    {
        std::vector<CAdapterRecord> after = ReconcilePlan::RecordsAfter(plan, RecordedSet::TimeNow(),
                                                                        RecordedSet::ToolName());
        // A rename's record holds the profiles where the new name went in too.
        for (size_t i = 0; i < plan.size(); ++i)
        {
            for (CAdapterRecord& record : after)
            {
                if (plan[i].action == EReconcileAction::Rename && record.strAdapterGuid == plan[i].record.strAdapterGuid &&
                    record.strName == plan[i].strNewName)
                    record.lProfilesAdded |= added[i];
            }
        }
        *phrRecord = AdapterRecord::Save(strPath, after);
    }
    return fAllDone && SUCCEEDED(*phrRecord) ? S_OK : S_FALSE;
}

HRESULT Pack(const std::vector<EXCLHOST_RECONCILE_STEP>& steps, HRESULT hrRecord,
             EXCLHOST_RECONCILE_RESULT** ppResult)
{
    *ppResult = nullptr;
    static_assert(sizeof(EXCLHOST_RECONCILE_RESULT) % alignof(EXCLHOST_RECONCILE_STEP) == 0, "steps follow aligned");
    if (steps.size() > (std::numeric_limits<DWORD>::max)())
        return E_OUTOFMEMORY;
    const size_t cb = sizeof(EXCLHOST_RECONCILE_RESULT) + steps.size() * sizeof(EXCLHOST_RECONCILE_STEP);
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pResult = reinterpret_cast<EXCLHOST_RECONCILE_RESULT*>(pbBlock);
    auto* pSteps = reinterpret_cast<EXCLHOST_RECONCILE_STEP*>(pbBlock + sizeof(EXCLHOST_RECONCILE_RESULT));
    pResult->cbSize = sizeof(EXCLHOST_RECONCILE_RESULT);
    pResult->hrRecord = hrRecord;
    pResult->cSteps = static_cast<DWORD>(steps.size());
    pResult->pSteps = steps.empty() ? nullptr : pSteps;
    for (size_t i = 0; i < steps.size(); ++i)
        pSteps[i] = steps[i];
    *ppResult = pResult;
    return S_OK;
}

void FreeBlock(EXCLHOST_RECONCILE_RESULT* pResult)
{
    if (pResult)
        ::HeapFree(::GetProcessHeap(), 0, pResult); // a failed free of our own block leaves nothing to do
}
} // namespace ReconcileRun
} // namespace ExclHostImpl
