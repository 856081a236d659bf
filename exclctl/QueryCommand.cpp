#include "Commands.h"
#include "Escaping.h"
#include "SessionFailure.h"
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
        Fail(&result, kExitServerNotAvailable, hrOpen, SessionOpenFailure(hrOpen, strExclprobe));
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
        // Kept, but never shown without every list read: it is no answer then.
        answer.fFirewallOn = fOn != FALSE;
        if (FAILED(answer.hrResult) && result.Ok())
            FailFor(&result, kExitQueryFailed, answer.hrResult, L"not every list could be read for " + Quoted(strName),
                    strName);
        query.answers.push_back(answer);
    }
    const HRESULT hrClose = ExclHostCloseSession(hSession);
    // Whether the lists decide at all, as show says it: read in process, as
    // a read that starts nothing.
    if (!query.answers.empty())
    {
        const CPolicyView policy = ReadPolicy();
        query.localPolicy.hr = FAILED(policy.hr) ? policy.hr : policy.modifyState.hr;
        query.localPolicy.lState = policy.modifyState.lState;
        query.fLocalPolicyRead = true;
    }
    // A server that is still leaving does not change the answers it gave.
    if (FAILED(hrClose) && hrClose != EXCLHOST_E_SERVER_STILL_RUNNING && result.Ok())
        Fail(&result, kExitQueryFailed, hrClose, L"the query session could not be closed");
    return result;
}
