#include "Render.h"

#include "CommandTable.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "Usage.h"

std::wstring FailureSentence(const CFailure& failure)
{
    std::wstring str = failure.strWhat;
    if (failure.hr != S_OK)
        str += failure.fCodeSaid ? L" (" + HexCode(failure.hr) + L")" : L": " + CodeText(failure.hr);
    return str;
}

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
} // namespace

CRendered RenderText(const CResult& result)
{
    CRendered rendered;
    rendered.status = result.failure.status;
    // A run that failed before its command began has nothing but its failure.
    if (result.pCommand && result.pOutcome)
        rendered.strOut = result.pCommand->pfnText(*result.pOutcome, result.failure);
    if (!result.Ok())
    {
        rendered.strErr = L"exclctl: " + FailureSentence(result.failure) + L"\n";
        if (result.failure.status == kExitUsage)
            rendered.strErr += UsageHint();
    }
    return rendered;
}

CRendered RenderJson(const CResult& result)
{
    CJsonObject json;
    json.Number(L"schema", 1);
    if (!result.pCommand)
        json.Null(L"command");
    else
        json.String(L"command", result.pCommand->pszWord);
    json.Bool(L"ok", result.Ok()).Number(L"exitStatus", result.failure.status);
    if (result.Ok())
        json.Null(L"error");
    else
        json.Raw(L"error", ErrorJson(result.failure));
    if (result.pCommand && result.pOutcome)
        result.pCommand->pfnJson(*result.pOutcome, &json);
    CRendered rendered;
    rendered.status = result.failure.status;
    rendered.strOut = json.Text() + L"\n";
    return rendered;
}
