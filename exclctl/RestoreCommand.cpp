#include "RestoreCommand.h"

#include "CommandLine.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "PolicyText.h"
#include "ProfileChange.h"
#include "RecordPlace.h"
#include "exclhost.h"

namespace
{
// The library's restore, its block copied out and freed.
HRESULT Restore(const std::wstring& strExclset, CRestoreOutcome* pOutcome)
{
    EXCLHOST_RESTORE_OPTIONS options = EXCLHOST_RESTORE_OPTIONS_INIT;
    options.dwFlags = (pOutcome->fWhatIf ? EXCLHOST_RESTORE_WHAT_IF : 0u) |
                      (pOutcome->fUninstall ? EXCLHOST_RESTORE_REMOVE_FOLDER : 0u);
    options.pszTool = pOutcome->strTool.empty() ? nullptr : pOutcome->strTool.c_str();
    EXCLHOST_RESTORE_RESULT* pResult = nullptr;
    const HRESULT hr = ExclHostRestore(strExclset.c_str(), &options, &pResult);
    if (pResult)
    {
        pOutcome->fRead = true;
        pOutcome->steps.assign(pResult->pSteps, pResult->pSteps + pResult->cSteps);
        pOutcome->hrRecord = pResult->hrRecord;
        pOutcome->hrFolder = pResult->hrFolder;
        pOutcome->cLeft = pResult->cLeft;
        ExclHostFreeRestore(pResult);
    }
    return hr;
}

std::wstring LeftText(DWORD cLeft)
{
    return std::to_wstring(cLeft) + (cLeft == 1 ? L" record is" : L" records are") + L" left";
}
} // namespace

CResult RunRestoreCommand(const CCommand& cmd)
{
    CResult result;
    std::wstring strExclset;
    if (!ProgramPath(cmd.strExclset, L"exclset.exe", &strExclset, &result.failure))
        return result;
    CRestoreOutcome& outcome = result.Emplace<CRestoreOutcome>();
    outcome.fWhatIf = cmd.fWhatIf;
    outcome.fUninstall = cmd.fUninstall;
    outcome.strTool = cmd.strTool;
    const HRESULT hr = Restore(strExclset, &outcome);
    if (FAILED(hr))
    {
        const std::wstring strRecord = RecordFailureText(hr);
        result.failure.Record(hr == EXCLHOST_E_RECORD_DAMAGED ? kExitRecordDamaged : kExitRestoreFailed, hr,
                              L"cannot restore what the record holds" +
                                  (strRecord.empty() ? std::wstring() : L": " + strRecord));
        return result;
    }
    for (const auto& step : outcome.steps)
    {
        if (FAILED(step.hrStep))
            result.failure.Record(kExitRestoreFailed, step.hrStep,
                                  L"the step for " + Quoted(step.szName) + L" (" + step.szAdapterGuid +
                                      L") failed; its record is kept");
    }
    if (FAILED(outcome.hrRecord))
        result.failure.Record(kExitRestoreFailed, outcome.hrRecord, L"the record could not be saved");
    if (FAILED(outcome.hrFolder))
        result.failure.Record(kExitRestoreFailed, outcome.hrFolder, L"the record's folder could not be removed");
    // Only once nothing failed: a failure is the more urgent word.
    if (hr == EXCLHOST_S_PENDING)
        result.failure.Record(kExitReconcilePending, hr,
                              L"a profile that is not current still holds a recorded name; restore again when it is "
                              L"current");
    // The product's removal leaves nothing of its own: a record left (not
    // narrowed to one tool) is work undone, and keeps the folder.
    if (outcome.hrFolder == EXCLHOST_S_FOLDER_KEPT && outcome.strTool.empty())
        result.failure.Record(kExitRestoreFailed, outcome.hrFolder,
                              L"the record's folder stays: " + LeftText(outcome.cLeft));
    return result;
}

namespace
{
// The profiles a step could not reach yet: those of its removal that were not current.
LONG PendingProfiles(const EXCLHOST_RESTORE_STEP& step)
{
    if (step.hrStep != EXCLHOST_S_PENDING)
        return 0;
    LONG lProfiles = 0;
    for (const auto& change : step.aRemoved)
    {
        if (change.dwChange == EXCLHOST_CHANGE_NOT_CURRENT)
            lProfiles |= change.lProfileType;
    }
    return lProfiles;
}

std::wstring FolderText(const CRestoreOutcome& outcome)
{
    if (!outcome.fUninstall)
        return std::wstring();
    if (outcome.fWhatIf)
        return outcome.cLeft == 0 ? L"  the record's folder would be removed\n"
                                  : L"  the record's folder would stay: " + LeftText(outcome.cLeft) + L"\n";
    if (outcome.hrFolder == S_OK)
        return L"  the record's folder is removed\n";
    if (outcome.hrFolder == EXCLHOST_S_FOLDER_KEPT)
        return L"  the record's folder stays: " + LeftText(outcome.cLeft) + L"\n";
    return L"  the record's folder stays: " + CodeText(outcome.hrFolder) + L"\n";
}
} // namespace

std::wstring RestoreText(const COutcome& outcomeMade, const CFailure& /*failure*/)
{
    const CRestoreOutcome& outcome = OutcomeOf<CRestoreOutcome>(outcomeMade);
    // A restore that could not go over the record has nothing to show: its failure says why.
    if (!outcome.fRead)
        return std::wstring();
    std::wstring str = outcome.fWhatIf ? L"what if: restore (nothing written)" : L"restore";
    str += outcome.strTool.empty() ? L"\n" : L" of the records " + Quoted(outcome.strTool) + L" made\n";
    if (outcome.steps.empty())
        str += L"  nothing recorded: nothing to do\n";
    for (const auto& step : outcome.steps)
    {
        str += std::wstring(L"  ") + Quoted(step.szName) + L" for " + step.szAdapterGuid + L", set by " +
               Quoted(step.szTool) + L"\n";
        for (const auto& change : step.aRemoved)
        {
            if (change.dwChange == EXCLHOST_CHANGE_UNKNOWN || change.dwChange == EXCLHOST_CHANGE_NOT_CURRENT)
                continue;
            str += std::wstring(L"    ") + ProfileWord(change.lProfileType) + L": " +
                   ChangeText(change, outcome.fWhatIf) + L"\n";
        }
        if (step.lNameStays != 0)
            str += L"    " + ProfileWords(step.lNameStays) +
                   L": the name stays, another record holds it there; this record lets go of it\n";
        if (FAILED(step.hrStep))
            str += L"    failed: " + CodeText(step.hrStep) + L"; the record is kept\n";
        if (step.hrStep == EXCLHOST_S_PENDING)
            str += L"    pending: " + ProfileWords(PendingProfiles(step)) +
                   L" not current; the record keeps the name there, and a restore when it is current finishes it\n";
    }
    if (outcome.cLeft != 0 && !outcome.fUninstall)
        str += L"  " + LeftText(outcome.cLeft) + (outcome.fWhatIf ? L" after it\n" : L"\n");
    str += FolderText(outcome);
    return str;
}

void AddRestoreJson(const COutcome& outcomeMade, CJsonObject* pJson)
{
    const CRestoreOutcome& outcome = OutcomeOf<CRestoreOutcome>(outcomeMade);
    CJsonArray steps;
    for (const auto& step : outcome.steps)
    {
        CJsonObject json;
        json.String(L"adapter", step.szAdapterGuid)
            .String(L"connection", step.szName)
            .String(L"tool", step.szTool)
            .Raw(L"held", ProfilesJson(step.lProfilesHeld))
            .Raw(L"nameStays", ProfilesJson(step.lNameStays))
            .String(L"hr", HexCode(step.hrStep))
            .Bool(L"pending", step.hrStep == EXCLHOST_S_PENDING)
            .Raw(L"pendingProfiles", ProfilesJson(PendingProfiles(step)))
            .Raw(L"removed", ProfileChangesJson(step.aRemoved));
        steps.Raw(json.Text());
    }
    pJson->Bool(L"whatIf", outcome.fWhatIf);
    if (outcome.strTool.empty())
        pJson->Null(L"tool");
    else
        pJson->String(L"tool", outcome.strTool);
    pJson->Bool(L"uninstall", outcome.fUninstall)
        .Raw(L"records", steps.Text())
        .String(L"hrRecord", HexCode(outcome.hrRecord))
        .Number(L"left", outcome.cLeft);
    if (!outcome.fUninstall)
    {
        pJson->Null(L"folder");
        return;
    }
    CJsonObject folder;
    const bool fRemoved = outcome.fWhatIf ? outcome.cLeft == 0 : outcome.hrFolder == S_OK;
    // A what-if's: whether it would be.
    folder.Bool(L"removed", fRemoved).String(L"hr", HexCode(outcome.hrFolder));
    pJson->Raw(L"folder", folder.Text());
}
