#include "CommandLine.h"
#include "JsonWriter.h"
#include "Results.h"
#include "Usage.h"

CResult RunHelpCommand(const CCommand& /*cmd*/)
{
    CResult result;
    result.outcome.emplace<CHelpOutcome>();
    return result;
}

std::wstring OutcomeText(const CHelpOutcome& /*help*/, const CFailure& /*failure*/)
{
    return UsageText();
}

void AddOutcomeJson(const CHelpOutcome& /*help*/, CJsonObject* pJson)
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
