#include "QueryCommand.h"

#include "AskNames.h"
#include "CommandLine.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "PolicyText.h"
#include "exclhost.h"

// The query succeeds only when every name got an answer for which every list
// was read: an answer from a partial read is shown, but it is not the state.
CResult RunQueryCommand(const CCommand& cmd)
{
    CResult result;
    CQueryOutcome& query = result.Emplace<CQueryOutcome>();
    // Every name is checked before the server is started for any of them.
    for (const auto& strName : cmd.names)
    {
        const HRESULT hr = ExclHostCheckName(strName.c_str(), EXCLHOST_NAME_FOR_QUERY);
        if (FAILED(hr))
        {
            result.failure.RecordFor(kExitRefusedName, hr, L"cannot query " + Quoted(strName), strName);
            return result;
        }
    }
    std::wstring strExclprobe;
    if (!ProgramPath(cmd.strExclprobe, L"exclprobe.exe", &strExclprobe, &result.failure))
        return result;
    const std::vector<CAskedName> asked = AskNames(strExclprobe, cmd.names, kExitQueryFailed, &result.failure);
    // Every name passed the check, so only a closed session leaves one unasked.
    for (size_t i = 0; i < asked.size() && SUCCEEDED(asked[i].hrAsked); ++i)
    {
        CQueryAnswer answer;
        answer.strName = cmd.names[i];
        answer.hrResult = asked[i].hrResult;
        answer.fFirewallOn = asked[i].fFirewallOn;
        query.answers.push_back(answer);
    }
    // Whether the lists decide at all, as show says it: read in process, as
    // a read that starts nothing.
    if (!query.answers.empty())
    {
        const CPolicyView policy = ReadPolicy();
        query.localPolicy.hr = FAILED(policy.hr) ? policy.hr : policy.modifyState.hr;
        query.localPolicy.lState = policy.modifyState.lState;
        query.fLocalPolicyRead = true;
    }
    return result;
}

std::wstring QueryText(const COutcome& outcome, const CFailure& /*failure*/)
{
    const CQueryOutcome& query = OutcomeOf<CQueryOutcome>(outcome);
    std::wstring str;
    for (const auto& answer : query.answers)
    {
        if (answer.IsKnown())
            str += Quoted(answer.strName) + L": firewall " + (answer.fFirewallOn ? L"on" : L"off");
        else
            str += Quoted(answer.strName) + L": firewall state unknown (not every list could be read: " +
                   CodeText(answer.hrResult) + L")";
        str += L"\n";
    }
    if (query.fLocalPolicyRead)
        str += ModifyStateText(query.localPolicy, L"");
    return str;
}

void AddQueryJson(const COutcome& outcome, CJsonObject* pJson)
{
    const CQueryOutcome& query = OutcomeOf<CQueryOutcome>(outcome);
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
