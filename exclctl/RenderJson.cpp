#include "Render.h"

#include "Escaping.h"
#include "JsonWriter.h"
#include "Reconcile.h"
#include "Usage.h"

namespace
{
std::wstring ErrorJson(const CFailure& failure)
{
    CJsonObject error;
    error.String(L"reason", ExitStatusRow(failure.status).pszReason);
    if (failure.hr != S_OK)
        error.String(L"hr", HexCode(failure.hr));
    else
        error.Null(L"hr");
    error.String(L"message", FailureSentence(failure));
    if (failure.fHasConnection)
        error.String(L"connection", failure.strConnection);
    else
        error.Null(L"connection");
    return error.Text();
}

void AddHelp(CJsonObject* pJson)
{
    CJsonArray statuses;
    for (const auto& row : kExitStatuses)
        statuses.Raw(CJsonObject()
                         .Number(L"status", row.status)
                         .String(L"reason", row.pszReason)
                         .String(L"meaning", row.pszMeaning)
                         .Text());
    pJson->String(L"usage", UsageText()).Raw(L"exitStatuses", statuses.Text());
}

std::wstring ModifyStateJson(const CModifyStateView& state)
{
    CJsonObject json;
    json.String(L"hr", HexCode(state.hr));
    if (FAILED(state.hr))
        return json.Null(L"modifyState").Null(L"value").Null(L"localListsDecide").Text();
    const wchar_t* pszWord = state.lState == EXCLHOST_MODIFY_STATE_OK                ? L"ok"
                             : state.lState == EXCLHOST_MODIFY_STATE_GP_OVERRIDE     ? L"gpOverride"
                             : state.lState == EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED ? L"inboundBlocked"
                                                                                     : L"unknown";
    return json.String(L"modifyState", pszWord)
        .Number(L"value", state.lState)
        .Bool(L"localListsDecide", state.lState == EXCLHOST_MODIFY_STATE_OK)
        .Text();
}

std::wstring CurrentProfilesJson(long lMask)
{
    CJsonArray current;
    for (const long lType : {EXCLHOST_PROFILE_PUBLIC, EXCLHOST_PROFILE_PRIVATE, EXCLHOST_PROFILE_DOMAIN})
    {
        if (lMask & lType)
            current.Raw(Quoted(ProfileWord(lType)));
    }
    return current.Text();
}

const wchar_t* ChangeWord(DWORD dwChange)
{
    switch (dwChange)
    {
    case EXCLHOST_CHANGE_NOT_CURRENT: return L"notCurrent";
    case EXCLHOST_CHANGE_ADDED: return L"added";
    case EXCLHOST_CHANGE_REMOVED: return L"removed";
    case EXCLHOST_CHANGE_ALREADY_SO: return L"alreadySo";
    case EXCLHOST_CHANGE_NOT_READ: return L"notRead";
    case EXCLHOST_CHANGE_NOT_WRITTEN: return L"notWritten";
    default: return L"unknown";
    }
}

const wchar_t* WarningWord(EWarning kind)
{
    switch (kind)
    {
    case EWarning::NoConnection: return L"noConnection";
    case EWarning::OtherCase: return L"otherCase";
    case EWarning::ConnectionsUnknown: return L"connectionsUnknown";
    case EWarning::NotRecorded: return L"notRecorded";
    }
    return L"unknown";
}

std::wstring ReportJson(const EXCLHOST_SET_RESULT& result)
{
    if (FAILED(result.hrReport))
        return L"null";
    CJsonArray profiles;
    for (const auto& change : result.aProfiles)
        profiles.Raw(CJsonObject()
                         .String(L"profile", ProfileWord(change.lProfileType))
                         .Number(L"type", change.lProfileType)
                         .String(L"change", ChangeWord(change.dwChange))
                         .String(L"hr", HexCode(change.hrList))
                         .Text());
    CModifyStateView state;
    state.hr = result.hrModifyState;
    state.lState = result.lModifyState;
    return CJsonObject()
        .Number(L"mask", result.lCurrentProfileTypes)
        .Raw(L"currentProfiles", CurrentProfilesJson(result.lCurrentProfileTypes))
        .Bool(L"nothingToChange", result.lCurrentProfileTypes == 0)
        .Raw(L"profiles", profiles.Text())
        .Raw(L"localPolicy", ModifyStateJson(state))
        .Text();
}

void AddSet(const CSetOutcome& set, CJsonObject* pJson)
{
    // What was asked, in words no reader takes for the state it is now in: a
    // failed run leaves that unknown.
    pJson->String(L"connection", set.strName)
        .String(L"asked", set.fFirewallOn ? L"on" : L"off")
        .Bool(L"whatIf", set.fWhatIf);
    if (set.dwExclsetExit == EXCLHOST_EXIT_CODE_NOT_RUN)
        pJson->Null(L"exclsetExitCode");
    else
        pJson->Number(L"exclsetExitCode", set.dwExclsetExit);
    CJsonArray warnings;
    for (const auto& warning : set.warnings)
    {
        CJsonObject json;
        json.String(L"kind", WarningWord(warning.kind));
        if (warning.kind == EWarning::OtherCase)
            json.String(L"matches", warning.strMatch);
        else
            json.Null(L"matches");
        if (warning.kind == EWarning::ConnectionsUnknown || warning.kind == EWarning::NotRecorded)
            json.String(L"hr", HexCode(warning.hr));
        else
            json.Null(L"hr");
        warnings.Raw(json.Text());
    }
    pJson->Raw(L"warnings", warnings.Text()).Raw(L"report", ReportJson(set.result));
}

void AddQuery(const CQueryOutcome& query, CJsonObject* pJson)
{
    CJsonArray results;
    for (const auto& answer : query.answers)
    {
        CJsonObject json;
        json.String(L"connection", answer.strName).String(L"hrResult", HexCode(answer.hrResult));
        if (answer.IsKnown())
            json.Bool(L"firewallOn", answer.fFirewallOn);
        else
            json.Null(L"firewallOn");
        results.Raw(json.Text());
    }
    pJson->Raw(L"results", results.Text());
    if (query.fLocalPolicyRead)
        pJson->Raw(L"localPolicy", ModifyStateJson(query.localPolicy));
    else
        pJson->Null(L"localPolicy");
}

std::wstring ProfileJson(const CPolicyView& view, const CProfileView& profile)
{
    CJsonObject json;
    json.String(L"profile", profile.pszName)
        .Number(L"type", profile.lType)
        .Bool(L"current", (view.lMask & profile.lType) != 0)
        .String(L"hr", HexCode(profile.hrList));
    if (FAILED(profile.hrList))
        return json.Null(L"connections").Text();
    CJsonArray entries;
    for (const auto& entry : profile.entries)
        entries.Raw(entry.IsName() ? Quoted(entry.strName) : std::wstring(L"null"));
    return json.Raw(L"connections", entries.Text()).Text();
}

void AddPolicy(const CPolicyView& view, CJsonObject* pJson)
{
    CJsonArray profiles;
    if (SUCCEEDED(view.hr))
    {
        for (const auto& profile : view.profiles)
            profiles.Raw(ProfileJson(view, profile));
        pJson->Number(L"mask", view.lMask).Raw(L"currentProfiles", CurrentProfilesJson(view.lMask));
        pJson->Raw(L"profiles", profiles.Text()).Raw(L"localPolicy", ModifyStateJson(view.modifyState));
    }
    else
    {
        pJson->Null(L"mask").Raw(L"currentProfiles", L"[]").Raw(L"profiles", L"[]").Null(L"localPolicy");
    }
}

void AddShow(const CShowOutcome& show, CJsonObject* pJson)
{
    AddPolicy(show.view, pJson);
}

void AddConnections(const CConnectionsOutcome& outcome, CJsonObject* pJson)
{
    CJsonArray connections;
    for (const auto& connection : outcome.connections)
    {
        CJsonObject json;
        json.String(L"name", connection.strName)
            .String(L"adapter", connection.strAdapterGuid)
            .String(L"description", connection.strDescription)
            .String(L"type", connection.strType)
            .Bool(L"up", connection.fUp)
            .String(L"hrAsked", HexCode(connection.hrAsked));
        if (SUCCEEDED(connection.hrAsked))
            json.String(L"hrResult", HexCode(connection.hrResult));
        else
            json.Null(L"hrResult");
        if (connection.IsKnown())
            json.Bool(L"firewallOn", connection.fFirewallOn);
        else
            json.Null(L"firewallOn");
        connections.Raw(json.Text());
    }
    CJsonArray stale;
    for (const auto& entry : outcome.stale)
    {
        CJsonObject json;
        json.String(L"profile", ProfileWord(entry.lProfile)).String(L"name", entry.strName);
        if (entry.strOtherCase.empty())
            json.Null(L"otherCase");
        else
            json.String(L"otherCase", entry.strOtherCase);
        stale.Raw(json.Text());
    }
    pJson->Raw(L"connections", connections.Text());
    AddPolicy(outcome.policy, pJson);
    pJson->Raw(L"staleEntries", stale.Text()).Raw(L"listEntries", RecordedEntriesJson(outcome));
}
} // namespace

CRendered RenderJson(const CResult& result)
{
    CJsonObject json;
    json.Number(L"schema", 1);
    if (result.command == ECommand::None)
        json.Null(L"command");
    else
        json.String(L"command", CommandWord(result.command));
    json.Bool(L"ok", result.Ok()).Number(L"exitStatus", result.failure.status);
    if (result.Ok())
        json.Null(L"error");
    else
        json.Raw(L"error", ErrorJson(result.failure));
    if (std::holds_alternative<CHelpOutcome>(result.outcome))
        AddHelp(&json);
    else if (const auto* pSet = std::get_if<CSetOutcome>(&result.outcome))
        AddSet(*pSet, &json);
    else if (const auto* pQuery = std::get_if<CQueryOutcome>(&result.outcome))
        AddQuery(*pQuery, &json);
    else if (const auto* pShow = std::get_if<CShowOutcome>(&result.outcome))
        AddShow(*pShow, &json);
    else if (const auto* pConnections = std::get_if<CConnectionsOutcome>(&result.outcome))
        AddConnections(*pConnections, &json);
    else if (const auto* pReconcile = std::get_if<CReconcileOutcome>(&result.outcome))
        AddReconcileJson(*pReconcile, &json);
    CRendered rendered;
    rendered.status = result.failure.status;
    rendered.strOut = json.Text() + L"\n";
    return rendered;
}
