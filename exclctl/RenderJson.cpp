#include "Render.h"

#include "Escaping.h"
#include "JsonWriter.h"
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

void AddSet(const CSetOutcome& set, CJsonObject* pJson)
{
    pJson->String(L"connection", set.strName).Bool(L"firewallOn", set.fFirewallOn);
    if (set.dwExclsetExit == EXCLHOST_EXIT_CODE_NOT_RUN)
        pJson->Null(L"exclsetExitCode");
    else
        pJson->Number(L"exclsetExitCode", set.dwExclsetExit);
}

void AddQuery(const CQueryOutcome& query, CJsonObject* pJson)
{
    CJsonArray results;
    for (const auto& answer : query.answers)
        results.Raw(CJsonObject()
                        .String(L"connection", answer.strName)
                        .String(L"hrResult", HexCode(answer.hrResult))
                        .Bool(L"firewallOn", answer.fFirewallOn)
                        .Text());
    pJson->Raw(L"results", results.Text());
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

void AddShow(const CShowOutcome& show, CJsonObject* pJson)
{
    const CPolicyView& view = show.view;
    CJsonArray current;
    CJsonArray profiles;
    if (SUCCEEDED(view.hr))
    {
        for (const int i : kShowOrder)
        {
            if (view.lMask & view.profiles[i].lType)
                current.Raw(Quoted(view.profiles[i].pszName));
            profiles.Raw(ProfileJson(view, view.profiles[i]));
        }
        pJson->Number(L"mask", view.lMask);
    }
    else
    {
        pJson->Null(L"mask");
    }
    pJson->Raw(L"currentProfiles", current.Text()).Raw(L"profiles", profiles.Text());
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
    CRendered rendered;
    rendered.status = result.failure.status;
    rendered.strOut = json.Text() + L"\n";
    return rendered;
}
