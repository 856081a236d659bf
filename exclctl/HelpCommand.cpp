#include "HelpCommand.h"

#include "CommandLine.h"
#include "JsonWriter.h"
#include "Usage.h"

CResult RunHelpCommand(const CCommand& /*cmd*/)
{
    CResult result;
    result.Emplace<CHelpOutcome>();
    return result;
}

std::wstring HelpText(const COutcome& /*outcome*/, const CFailure& /*failure*/)
{
    return UsageText();
}

void AddHelpJson(const COutcome& /*outcome*/, CJsonObject* pJson)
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
