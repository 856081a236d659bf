#include "Commands.h"
#include "Escaping.h"
#include "exclhost.h"

namespace
{
void Fail(CResult* pResult, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    pResult->failure.status = status;
    pResult->failure.hr = hr;
    pResult->failure.strWhat = strWhat;
}

void FailFor(CResult* pResult, EExitStatus status, HRESULT hr, const std::wstring& strWhat, const std::wstring& strName)
{
    Fail(pResult, status, hr, strWhat);
    pResult->failure.strConnection = strName;
    pResult->failure.fHasConnection = true;
}

// Any failure to open is about reaching a server, never about a query. A
// refused server is named by what the library found holding the pipe.
std::wstring OpenFailure(HRESULT hr, const std::wstring& strExclprobe)
{
    const EXCLHOST_ERROR_INFO info = LastErrorInfo();
    if (hr == EXCLHOST_E_SERVER_NOT_TRUSTED)
    {
        std::wstring strHolder = info.szDetail[0] ? QuotedPath(info.szDetail) : std::wstring(L"an unknown image");
        if (info.dwProcessId != 0)
            strHolder += L", process " + std::to_wstring(info.dwProcessId);
        return L"the pipe is held by " + strHolder + L", not by the configured exclprobe (" + QuotedPath(strExclprobe) +
               L")";
    }
    if (hr == EXCLHOST_E_START_FAILED)
        return L"no query server: exclprobe " + QuotedPath(strExclprobe) + L" could not be started (" +
               ErrorText(HRESULT_FROM_WIN32(info.dwWin32Error)) + L")";
    std::wstring strWhat = L"no query server (" + QuotedPath(strExclprobe);
    if (info.dwWin32Error != 0)
        strWhat += L": " + ErrorText(HRESULT_FROM_WIN32(info.dwWin32Error));
    return strWhat + L")";
}
} // namespace

// The query succeeds only when every name got an answer for which every list
// was read: an answer from a partial read is shown, but it is not the state.
CResult RunQueryCommand(const CCommand& cmd)
{
    CResult result;
    result.command = ECommand::Query;
    CQueryOutcome& query = result.outcome.emplace<CQueryOutcome>();
    // Every name is checked before the server is started for any of them.
    for (const auto& strName : cmd.names)
    {
        const HRESULT hr = ExclHostCheckName(strName.c_str(), EXCLHOST_NAME_FOR_QUERY);
        if (FAILED(hr))
        {
            FailFor(&result, kExitRefusedName, hr, L"cannot query " + Quoted(strName), strName);
            return result;
        }
    }
    std::wstring strExclprobe;
    if (!ProgramPath(cmd, cmd.strExclprobe, L"exclprobe.exe", &strExclprobe, &result))
        return result;
    EXCLHOST_SESSION hSession = nullptr;
    const HRESULT hrOpen = ExclHostOpenSession(strExclprobe.c_str(), nullptr, &hSession);
    if (FAILED(hrOpen))
    {
        Fail(&result, kExitServerNotAvailable, hrOpen, OpenFailure(hrOpen, strExclprobe));
        return result;
    }
    for (const auto& strName : cmd.names)
    {
        CQueryAnswer answer;
        answer.strName = strName;
        BOOL fOn = FALSE;
        const HRESULT hr = ExclHostQuery(hSession, strName.c_str(), &answer.hrResult, &fOn);
        if (FAILED(hr))
        {
            // The session is over: later names cannot be asked.
            result.failure = CFailure();
            FailFor(&result, kExitQueryFailed, hr, L"query for " + Quoted(strName) + L" failed", strName);
            break;
        }
        answer.fFirewallOn = fOn != FALSE;
        if (FAILED(answer.hrResult) && result.Ok())
            FailFor(&result, kExitQueryFailed, answer.hrResult, L"not every list could be read for " + Quoted(strName),
                    strName);
        query.answers.push_back(answer);
    }
    const HRESULT hrClose = ExclHostCloseSession(hSession);
    // A server that is still leaving does not change the answers it gave.
    if (FAILED(hrClose) && hrClose != EXCLHOST_E_SERVER_STILL_RUNNING && result.Ok())
        Fail(&result, kExitQueryFailed, hrClose, L"the query session could not be closed");
    return result;
}
