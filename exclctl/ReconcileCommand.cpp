#include "ReconcileCommand.h"

#include "CommandLine.h"
#include "ConnectionsCommand.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "PolicyText.h"
#include "ProfileChange.h"
#include "RecordPlace.h"
#include "exclhost.h"

namespace
{
EExitStatus StatusOfRecordFailure(HRESULT hr)
{
    return hr == EXCLHOST_E_RECORD_DAMAGED ? kExitRecordDamaged : kExitReconcileFailed;
}

// The library's reconcile, its block copied out and freed.
HRESULT Reconcile(const std::wstring& strExclset, bool fWhatIf, std::vector<EXCLHOST_RECONCILE_STEP>* pSteps,
                  HRESULT* phrRecord, bool* pfRead = nullptr)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    if (fWhatIf)
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
    EXCLHOST_RECONCILE_RESULT* pResult = nullptr;
    const HRESULT hr = ExclHostReconcile(strExclset.c_str(), &options, &pResult);
    if (pResult)
    {
        if (pfRead)
            *pfRead = true;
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
    std::wstring strExclset;
    if (!ProgramPath(cmd.strExclset, L"exclset.exe", &strExclset, &result.failure))
        return result;
    CReconcileOutcome& outcome = result.Emplace<CReconcileOutcome>();
    outcome.fWhatIf = cmd.fWhatIf;
    const HRESULT hr = Reconcile(strExclset, cmd.fWhatIf, &outcome.steps, &outcome.hrRecord, &outcome.fRead);
    if (FAILED(hr))
    {
        const std::wstring strRecord = RecordFailureText(hr);
        result.failure.Record(StatusOfRecordFailure(hr), hr,
                              L"cannot reconcile the record with the adapters" +
                                  (strRecord.empty() ? std::wstring() : L": " + strRecord));
        return result;
    }
    for (const auto& step : outcome.steps)
    {
        if (FAILED(step.hrStep))
            result.failure.Record(kExitReconcileFailed, step.hrStep,
                                  L"the step for " + Quoted(step.szName) + L" (" + step.szAdapterGuid + L") failed");
    }
    if (FAILED(outcome.hrRecord))
        result.failure.Record(kExitReconcileFailed, outcome.hrRecord, L"the record could not be saved");
    // Only once nothing failed: a failure is the more urgent word.
    if (hr == EXCLHOST_S_PENDING)
        result.failure.Record(kExitReconcilePending, hr,
                              L"a profile that is not current still holds a recorded name; reconcile again when it is "
                              L"current");
    return result;
}

namespace
{
const wchar_t* ActionWord(DWORD dwAction)
{
    switch (dwAction)
    {
    case EXCLHOST_RECONCILE_KEEP: return L"keep";
    case EXCLHOST_RECONCILE_RENAME: return L"rename";
    case EXCLHOST_RECONCILE_REMOVE: return L"remove";
    case EXCLHOST_RECONCILE_REMOVE_TAKEN: return L"removeTaken";
    default: return L"unknown";
    }
}

// What the step means for the record's adapter, in words.
std::wstring StateText(const EXCLHOST_RECONCILE_STEP& step)
{
    switch (step.dwAction)
    {
    case EXCLHOST_RECONCILE_KEEP: return L"the adapter still has the name";
    case EXCLHOST_RECONCILE_RENAME: return L"the adapter is now named " + Quoted(step.szNewName);
    case EXCLHOST_RECONCILE_REMOVE: return L"the adapter is gone";
    case EXCLHOST_RECONCILE_REMOVE_TAKEN:
        return std::wstring(L"the adapter is gone, and the name is now adapter ") + step.szOtherAdapterGuid + L"'s";
    default: return L"unknown";
    }
}

std::wstring ChangesText(const EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT], const wchar_t* pszWhat,
                         bool fWhatIf)
{
    std::wstring str;
    for (const auto& change : aChanges)
    {
        if (change.dwChange == EXCLHOST_CHANGE_UNKNOWN || change.dwChange == EXCLHOST_CHANGE_NOT_CURRENT)
            continue;
        str += std::wstring(L"    ") + ProfileWord(change.lProfileType) + L": " + pszWhat + L" " +
               ChangeText(change, fWhatIf) + L"\n";
    }
    return str;
}

// The profiles a step could not reach yet: those of its changes that were not current.
LONG PendingProfiles(const EXCLHOST_RECONCILE_STEP& step)
{
    if (step.hrStep != EXCLHOST_S_PENDING)
        return 0;
    LONG lProfiles = 0;
    for (const auto* paChanges : {&step.aRemoved, &step.aAdded})
    {
        for (const auto& change : *paChanges)
        {
            if (change.dwChange == EXCLHOST_CHANGE_NOT_CURRENT)
                lProfiles |= change.lProfileType;
        }
    }
    return lProfiles;
}

// What a taken name's removal leaves: said as the step went, not as it was meant.
std::wstring TakenText(const CReconcileOutcome& outcome, const EXCLHOST_RECONCILE_STEP& step)
{
    if (outcome.fWhatIf)
        return L"is to be taken out, so the firewall will be on for it";
    if (SUCCEEDED(step.hrStep))
        return L"is taken out, so the firewall is on for it";
    return L"was to be taken out, but the step failed: the firewall may still be off for it";
}

} // namespace

std::wstring ReconcileText(const COutcome& outcomeMade, const CFailure& /*failure*/)
{
    const CReconcileOutcome& outcome = OutcomeOf<CReconcileOutcome>(outcomeMade);
    // A reconcile that could not go over the record has nothing to show: its failure says why.
    if (!outcome.fRead)
        return std::wstring();
    std::wstring str = outcome.fWhatIf ? L"what if: reconcile (nothing written)\n" : L"reconcile\n";
    if (outcome.steps.empty())
        str += L"  no record: nothing to do\n";
    for (const auto& step : outcome.steps)
    {
        str += std::wstring(L"  ") + Quoted(step.szName) + L" for " + step.szAdapterGuid + L": " + StateText(step) +
               L"\n";
        if (step.dwAction == EXCLHOST_RECONCILE_REMOVE_TAKEN)
            str += std::wstring(L"    warning: ") + Quoted(step.szName) + L" now belongs to adapter " +
                   step.szOtherAdapterGuid + L"; its exclusion " + TakenText(outcome, step) + L"\n";
        str += ChangesText(step.aRemoved, L"old name", outcome.fWhatIf);
        str += ChangesText(step.aAdded, L"new name", outcome.fWhatIf);
        if (FAILED(step.hrStep))
            str += L"    failed: " + CodeText(step.hrStep) + L"\n";
        if (step.hrStep == EXCLHOST_S_PENDING)
            str += L"    pending: " + ProfileWords(PendingProfiles(step)) +
                   L" not current; the record keeps the old name there, and a reconcile when it is current "
                   L"finishes it\n";
    }
    return str;
}

void AddReconcileJson(const COutcome& outcomeMade, CJsonObject* pJson)
{
    const CReconcileOutcome& outcome = OutcomeOf<CReconcileOutcome>(outcomeMade);
    CJsonArray steps;
    for (const auto& step : outcome.steps)
    {
        CJsonObject json;
        json.String(L"adapter", step.szAdapterGuid)
            .String(L"connection", step.szName)
            .String(L"action", ActionWord(step.dwAction));
        if (step.dwAction == EXCLHOST_RECONCILE_RENAME)
            json.String(L"newConnection", step.szNewName);
        else
            json.Null(L"newConnection");
        if (step.dwAction == EXCLHOST_RECONCILE_REMOVE_TAKEN)
            json.String(L"takenBy", step.szOtherAdapterGuid);
        else
            json.Null(L"takenBy");
        json.String(L"hr", HexCode(step.hrStep))
            .Bool(L"pending", step.hrStep == EXCLHOST_S_PENDING)
            .Raw(L"pendingProfiles", ProfilesJson(PendingProfiles(step)))
            .Raw(L"removed", ProfileChangesJson(step.aRemoved))
            .Raw(L"added", ProfileChangesJson(step.aAdded));
        steps.Raw(json.Text());
    }
    pJson->Bool(L"whatIf", outcome.fWhatIf).Raw(L"records", steps.Text()).String(L"hrRecord", HexCode(outcome.hrRecord));
}
