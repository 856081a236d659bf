#include "RestoreRun.h"

#include <limits>

#include "ProfileTypes.h"
#include "ReconcilePlan.h"
#include "ReconcileRun.h"
#include "RecordFolder.h"
#include "RecordedSet.h"

namespace ExclHostImpl
{
namespace RestoreRun
{
namespace
{
std::wstring FolderOf(const std::wstring& strRecordPath)
{
    const size_t iSlash = strRecordPath.find_last_of(L'\\');
    return iSlash == std::wstring::npos ? std::wstring() : strRecordPath.substr(0, iSlash);
}

// The record's folder once nothing is left in the record: its files under
// the lock, which then goes, then the folder.
HRESULT RemoveFolder(CHeldRecord* pHeld)
{
    const std::wstring strFolder = FolderOf(pHeld->strPath);
    HRESULT hr = RecordFolder::RemoveRecordFiles(strFolder);
    pHeld->lock.Release();
    if (SUCCEEDED(hr))
        hr = RecordFolder::RemoveFolder(strFolder);
    return hr;
}
} // namespace

HRESULT Restore(LPCWSTR pszExclsetPath, const CRestoreParameters& params, std::vector<EXCLHOST_RESTORE_STEP>* pSteps,
                CRestoreTotals* pTotals)
{
    pSteps->clear();
    *pTotals = CRestoreTotals();
    const bool fWhatIf = params.set.fWhatIf;
    // The record's lock from its load to its last save, then the folder's,
    // as a reconcile takes them.
    CHeldRecord held;
    std::vector<CReconcileStep> plan;
    HRESULT hr = RecordedSet::Hold(params.set.dwLockTimeoutMs, &held);
    if (SUCCEEDED(hr) && !fWhatIf)
        hr = RecordedSet::SettleInFlight(params.set.dwPolicyTimeoutMs, &held);
    if (SUCCEEDED(hr))
        hr = ReconcilePlan::MakeRestore(held.records, params.strTool, &plan);
    if (FAILED(hr))
        return hr;
    CSetFolder folder;
    CSetOutputs lockOut;
    const HRESULT hrLock = fWhatIf || plan.empty() ? S_OK : folder.Lock(pszExclsetPath, params.set, &lockOut);

    bool fAllDone = true;
    bool fPending = false;
    for (const CReconcileStep& step : plan)
    {
        EXCLHOST_RESTORE_STEP out = {};
        out.lProfilesHeld = step.record.lProfilesAdded;
        out.lNameStays = step.lNameStaysIn;
        ReconcileRun::PutText(step.record.strAdapterGuid, out.szAdapterGuid);
        ReconcileRun::PutText(step.record.strName, out.szName);
        ReconcileRun::PutText(step.record.strTool, out.szTool);
        ReconcileRun::NoChanges(out.aRemoved);
        out.hrStep = FAILED(hrLock) ? hrLock
                                    : ReconcileRun::TakeOut(folder, step, kAllProfiles, params.set, &held,
                                                            out.aRemoved, &pTotals->hrRecord);
        fAllDone = fAllDone && SUCCEEDED(out.hrStep);
        fPending = fPending || out.hrStep == EXCLHOST_S_PENDING;
        pSteps->push_back(out);
    }
    pTotals->cLeft = static_cast<DWORD>(fWhatIf ? ReconcilePlan::RecordsAfterRestore(plan, held.records).size()
                                                : held.records.size());
    if (params.fRemoveFolder && !fWhatIf)
        pTotals->hrFolder = pTotals->cLeft != 0 ? EXCLHOST_S_FOLDER_KEPT : RemoveFolder(&held);
    if (!fAllDone || FAILED(pTotals->hrRecord) || FAILED(pTotals->hrFolder))
        return S_FALSE;
    return fPending ? EXCLHOST_S_PENDING : S_OK;
}

HRESULT Pack(const std::vector<EXCLHOST_RESTORE_STEP>& steps, const CRestoreTotals& totals,
             EXCLHOST_RESTORE_RESULT** ppResult)
{
    *ppResult = nullptr;
    static_assert(sizeof(EXCLHOST_RESTORE_RESULT) % alignof(EXCLHOST_RESTORE_STEP) == 0, "steps follow aligned");
    if (steps.size() > (std::numeric_limits<DWORD>::max)())
        return E_OUTOFMEMORY;
    const size_t cb = sizeof(EXCLHOST_RESTORE_RESULT) + steps.size() * sizeof(EXCLHOST_RESTORE_STEP);
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pResult = reinterpret_cast<EXCLHOST_RESTORE_RESULT*>(pbBlock);
    auto* pSteps = reinterpret_cast<EXCLHOST_RESTORE_STEP*>(pbBlock + sizeof(EXCLHOST_RESTORE_RESULT));
    pResult->cbSize = sizeof(EXCLHOST_RESTORE_RESULT);
    pResult->hrRecord = totals.hrRecord;
    pResult->hrFolder = totals.hrFolder;
    pResult->cLeft = totals.cLeft;
    pResult->cSteps = static_cast<DWORD>(steps.size());
    pResult->pSteps = steps.empty() ? nullptr : pSteps;
    for (size_t i = 0; i < steps.size(); ++i)
        pSteps[i] = steps[i];
    *ppResult = pResult;
    return S_OK;
}

void FreeBlock(EXCLHOST_RESTORE_RESULT* pResult)
{
    if (pResult)
        ::HeapFree(::GetProcessHeap(), 0, pResult); // a failed free of our own block leaves nothing to do
}
} // namespace RestoreRun
} // namespace ExclHostImpl
