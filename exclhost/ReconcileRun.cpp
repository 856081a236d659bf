#include "ReconcileRun.h"

#include <cwchar>
#include <limits>
#include <string>

#include "AdapterRecord.h"
#include "Connections.h"
#include "ProfileTypes.h"
#include "ReconcilePlan.h"
#include "RecordLock.h"
#include "RecordedSet.h"

namespace ExclHostImpl
{
namespace ReconcileRun
{
namespace
{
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

// A step's change as a what-if: what the change would do, nothing written.
HRESULT WhatIfChange(const CRecordChange& change, const CSetParameters& params,
                     EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT], LONG* plPresent)
{
    EXCLHOST_SET_RESULT report = EXCLHOST_SET_RESULT_INIT;
    const HRESULT hr =
        change.lWithin == 0 ? S_OK : WhatIfSet(change.strName, !change.fAdd, change.lWithin, params, &report);
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
        aChanges[i] = report.aProfiles[i];
    *plPresent = change.lWithin; // as if every addition is made
    return hr;
}

// The profiles where the report says the name is now listed, by this
// change or before it.
LONG ProfilesListed(const EXCLHOST_SET_RESULT& report)
{
    LONG lProfiles = 0;
    for (const EXCLHOST_PROFILE_CHANGE& change : report.aProfiles)
    {
        if (change.dwChange == EXCLHOST_CHANGE_ADDED || change.dwChange == EXCLHOST_CHANGE_ALREADY_SO)
            lProfiles |= change.lProfileType;
    }
    return lProfiles;
}

// A step's change made with the record; the record's first failure is kept.
HRESULT MakeChange(const CSetFolder& folder, const CRecordChange& change, CHeldRecord* pHeld,
                   EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT], LONG* plPresent, HRESULT* phrRecord)
{
    CSetOutputs out;
    EXCLHOST_SET_RESULT report = EXCLHOST_SET_RESULT_INIT;
    HRESULT hrRecord = S_FALSE;
    const HRESULT hr = RecordedSet::Change(folder, change, pHeld, &out, &report, &hrRecord);
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
        aChanges[i] = report.aProfiles[i];
    *plPresent = SUCCEEDED(report.hrReport) ? ProfilesListed(report) : 0;
    if (FAILED(hrRecord) && SUCCEEDED(*phrRecord))
        *phrRecord = hrRecord;
    else if (hrRecord == S_OK && *phrRecord == S_FALSE)
        *phrRecord = S_OK;
    return hr;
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

void NoChanges(EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT])
{
    const EXCLHOST_SET_RESULT none = EXCLHOST_SET_RESULT_INIT;
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
        aChanges[i] = none.aProfiles[i];
}

HRESULT TakeOut(const CSetFolder& folder, const CReconcileStep& step, LONG lPresent, const CSetParameters& params,
                CHeldRecord* pHeld, EXCLHOST_PROFILE_CHANGE (&aRemoved)[EXCLHOST_PROFILE_COUNT], HRESULT* phrRecord)
{
    const CRecordChange removal = ReconcilePlan::RemovalOf(step, lPresent);
    LONG lIgnored = 0;
    const HRESULT hrStep = params.fWhatIf ? WhatIfChange(removal, params, aRemoved, &lIgnored)
                                          : MakeChange(folder, removal, pHeld, aRemoved, &lIgnored, phrRecord);
    if (FAILED(hrStep) || params.fWhatIf)
        return hrStep;
    // A profile that was not current keeps the old name, and the record its
    // claim there: the next run, when it is current, finishes it.
    LONG lStillHeld = 0;
    const HRESULT hr = ReconcilePlan::StillHeld(pHeld->records, step, &lStillHeld);
    if (FAILED(hr))
        return hr;
    return lStillHeld != 0 ? EXCLHOST_S_PENDING : hrStep;
}

HRESULT ReconcileWithAdapters(LPCWSTR pszExclsetPath, const CSetParameters& params,
                              std::vector<EXCLHOST_RECONCILE_STEP>* pSteps, HRESULT* phrRecord)
{
    pSteps->clear();
    *phrRecord = S_FALSE;
    // The record's lock from its load to its last save: no set in between
    // can make the plan wrong. Then the folder's lock, as every set takes
    // them, held for every step.
    CHeldRecord held;
    std::vector<CAdapterNow> adapters;
    std::vector<CReconcileStep> plan;
    HRESULT hr = RecordedSet::Hold(params.dwLockTimeoutMs, &held);
    if (SUCCEEDED(hr))
        hr = AdaptersNow(&adapters);
    if (SUCCEEDED(hr) && !params.fWhatIf)
        hr = RecordedSet::SettleInFlight(params.dwPolicyTimeoutMs, &held);
    if (SUCCEEDED(hr))
        hr = ReconcilePlan::Make(held.records, adapters, &plan);
    if (FAILED(hr))
        return hr;
    CSetFolder folder;
    CSetOutputs lockOut;
    const HRESULT hrLock = params.fWhatIf || plan.empty() ? S_OK : folder.Lock(pszExclsetPath, params, &lockOut);

    bool fAllDone = true;
    bool fPending = false;
    for (const CReconcileStep& step : plan)
    {
        EXCLHOST_RECONCILE_STEP out = {};
        out.dwAction = ActionCode(step.action);
        PutText(step.record.strAdapterGuid, out.szAdapterGuid);
        PutText(step.record.strName, out.szName);
        PutText(step.strNewName, out.szNewName);
        PutText(step.strOtherAdapterGuid, out.szOtherAdapterGuid);
        NoChanges(out.aRemoved);
        NoChanges(out.aAdded);
        if (step.action != EReconcileAction::Keep)
        {
            // The new name in before the old one goes out, and only where it
            // went in: at every point the adapter's firewall stays off where
            // the record had it off, and the record says what the lists hold.
            LONG lPresent = kAllProfiles;
            if (FAILED(hrLock))
            {
                out.hrStep = hrLock;
            }
            else if (step.action == EReconcileAction::Rename)
            {
                const CRecordChange addition = ReconcilePlan::AdditionOf(step);
                out.hrStep = params.fWhatIf ? WhatIfChange(addition, params, out.aAdded, &lPresent)
                                            : MakeChange(folder, addition, &held, out.aAdded, &lPresent, phrRecord);
            }
            if (SUCCEEDED(out.hrStep))
                out.hrStep = TakeOut(folder, step, lPresent, params, &held, out.aRemoved, phrRecord);
            fAllDone = fAllDone && SUCCEEDED(out.hrStep);
            fPending = fPending || out.hrStep == EXCLHOST_S_PENDING;
        }
        pSteps->push_back(out);
    }
    if (!fAllDone || FAILED(*phrRecord))
        return S_FALSE;
    return fPending ? EXCLHOST_S_PENDING : S_OK;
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
