#include "Commands.h"
#include "Escaping.h"
#include "Reconcile.h"
#include "exclhost.h"

namespace
{
// The first failure is the one told.
void Fail(CResult* pResult, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    if (!pResult->Ok())
        return;
    pResult->failure.status = status;
    pResult->failure.hr = hr;
    pResult->failure.strWhat = strWhat;
}

EExitStatus StatusOfRecordFailure(HRESULT hr)
{
    return hr == EXCLHOST_E_RECORD_DAMAGED ? kExitRecordDamaged : kExitReconcileFailed;
}

// The library's reconcile, its block copied out and freed.
HRESULT Reconcile(const std::wstring& strExclset, bool fWhatIf, std::vector<EXCLHOST_RECONCILE_STEP>* pSteps,
                  HRESULT* phrRecord)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    if (fWhatIf)
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
    EXCLHOST_RECONCILE_RESULT* pResult = nullptr;
    const HRESULT hr = ExclHostReconcile(strExclset.c_str(), &options, &pResult);
    if (pResult)
    {
        pSteps->assign(pResult->pSteps, pResult->pSteps + pResult->cSteps);
        *phrRecord = pResult->hrRecord;
        ExclHostFreeReconcile(pResult);
    }
    return hr;
}
} // namespace

CResult RunReconcileCommand(const CCommand& cmd)
{
    CResult result;
    result.command = ECommand::Reconcile;
    std::wstring strExclset;
    if (!ProgramPath(cmd, cmd.strExclset, L"exclset.exe", &strExclset, &result))
        return result;
    CReconcileOutcome& outcome = result.outcome.emplace<CReconcileOutcome>();
    outcome.fWhatIf = cmd.fWhatIf;
    const HRESULT hr = Reconcile(strExclset, cmd.fWhatIf, &outcome.steps, &outcome.hrRecord);
    if (FAILED(hr))
    {
        Fail(&result, StatusOfRecordFailure(hr), hr, L"cannot reconcile the record with the adapters");
        return result;
    }
    for (const auto& step : outcome.steps)
    {
        if (FAILED(step.hrStep))
            Fail(&result, kExitReconcileFailed, step.hrStep,
                 L"the step for " + Quoted(step.szName) + L" (" + step.szAdapterGuid + L") failed");
    }
    if (FAILED(outcome.hrRecord))
        Fail(&result, kExitReconcileFailed, outcome.hrRecord, L"the record could not be saved");
    return result;
}

void ReadRecordForConnections(const CCommand& cmd, CConnectionsOutcome* pOutcome, CResult* pResult)
{
    std::wstring strExclset;
    CResult failed;
    if (!ProgramPath(cmd, cmd.strExclset, L"exclset.exe", &strExclset, &failed))
    {
        Fail(pResult, failed.failure.status, failed.failure.hr, failed.failure.strWhat);
        return;
    }
    // A what-if reads the record, the adapters and the lists, and writes nothing.
    HRESULT hrRecord = S_FALSE;
    const HRESULT hr = Reconcile(strExclset, true, &pOutcome->records, &hrRecord);
    if (FAILED(hr))
        Fail(pResult, hr == EXCLHOST_E_RECORD_DAMAGED ? kExitRecordDamaged : kExitConnectionsFailed, hr,
             L"cannot read the record of what was set");
}
