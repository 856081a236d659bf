#include "CommandLine.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "MachineConnections.h"
#include "Render.h"
#include "PolicyText.h"
#include "Results.h"
#include "exclhost.h"

namespace
{
bool IsListed(const CProfileView& profile, const std::wstring& strName)
{
    for (const auto& entry : profile.entries)
    {
        if (entry.IsName() && ListNamesEqual(entry.strName, strName))
            return true;
    }
    return false;
}

bool IsCurrent(const CPolicyView& policy, const CProfileView& profile)
{
    return (policy.lMask & profile.lType) != 0;
}

// What would keep the lists from deciding, in words; "" when they decide.
std::wstring ModifyStateFault(const CModifyStateView& state)
{
    if (FAILED(state.hr))
        return L"the local policy's modify state could not be read";
    switch (state.lState)
    {
    case EXCLHOST_MODIFY_STATE_OK: return std::wstring();
    case EXCLHOST_MODIFY_STATE_GP_OVERRIDE: return L"Group Policy overrides the local lists (GP_OVERRIDE)";
    case EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED: return L"all inbound traffic is blocked (INBOUND_BLOCKED)";
    default:
        return L"the local policy's modify state is " + std::to_wstring(state.lState) +
               L", which exclctl does not know";
    }
}

const wchar_t* AskedWord(const CCheckOutcome& check)
{
    return check.fFirewallOn ? L"on" : L"off";
}
} // namespace

std::wstring CheckNamesFault(const std::vector<std::wstring>& names)
{
    if (!SameWord(names[0], L"off") && !SameWord(names[0], L"on"))
        return L"check is followed by off or on, not by " + Quoted(names[0]);
    return std::wstring();
}

// Reads only (the policy, in process): it starts no program, takes no lock,
// and a check that cannot be sure is a failure, never an answer.
CResult RunCheckCommand(const CCommand& cmd)
{
    CResult result;
    CCheckOutcome& check = result.outcome.emplace<CCheckOutcome>();
    check.fFirewallOn = SameWord(cmd.names[0], L"on");
    check.strName = cmd.names[1];
    // A name no set could write: the check could only ever say "not as asked".
    const HRESULT hrName = ExclHostCheckName(check.strName.c_str(), EXCLHOST_NAME_FOR_SET);
    if (FAILED(hrName))
    {
        result.failure.RecordFor(kExitRefusedName, hrName, L"cannot check " + Quoted(check.strName), check.strName);
        return result;
    }
    check.policy = ReadPolicy();
    if (FAILED(check.policy.hr))
    {
        result.failure.RecordFor(kExitCheckFailed, check.policy.hr, L"cannot read the firewall policy",
                                 check.strName);
        return result;
    }
    std::wstring strOther;
    for (const auto& profile : check.policy.profiles)
    {
        if (!IsCurrent(check.policy, profile))
            continue;
        if (FAILED(profile.hrList))
            result.failure.RecordFor(kExitCheckFailed, profile.hrList,
                                     std::wstring(L"the ") + profile.pszName + L" list cannot be read", check.strName);
        else if (IsListed(profile, check.strName) == check.fFirewallOn)
            strOther += (strOther.empty() ? L"" : L", ") + std::wstring(profile.pszName);
    }
    const std::wstring strModifyFault = ModifyStateFault(check.policy.modifyState);
    if (!strModifyFault.empty())
    {
        const wchar_t* pszSo = FAILED(check.policy.modifyState.hr) ? L"" : L", so the local lists do not decide";
        result.failure.RecordFor(kExitCheckFailed, check.policy.modifyState.hr,
                                 L"cannot tell whether the firewall is " + std::wstring(AskedWord(check)) + L" for " +
                                     Quoted(check.strName) + L": " + strModifyFault + pszSo,
                                 check.strName);
    }
    if (!result.Ok())
        return result;
    check.fDecided = true;
    check.fAsAsked = strOther.empty();
    if (!check.fAsAsked)
        result.failure.RecordFor(kExitNotAsAsked, S_OK,
                                 L"not as asked: firewall " + std::wstring(check.fFirewallOn ? L"off" : L"on") +
                                     L" for " + Quoted(check.strName) + L" in " + strOther + L" (" +
                                     AskedWord(check) + L" was asked)",
                                 check.strName);
    return result;
}

std::wstring OutcomeText(const CCheckOutcome& check, const CFailure& failure)
{
    if (FAILED(check.policy.hr))
        return std::wstring();
    std::wstring str = CurrentText(check.policy);
    for (const auto& profile : check.policy.profiles)
    {
        if (!IsCurrent(check.policy, profile))
            continue;
        str += std::wstring(L"  ") + profile.pszName + L": ";
        if (FAILED(profile.hrList))
            str += L"the list could not be read: " + CodeText(profile.hrList) + L"\n";
        else if (IsListed(profile, check.strName))
            str += L"firewall off (listed)\n";
        else
            str += L"firewall on (not listed)\n";
    }
    if (!check.fDecided)
        return str;
    if (check.policy.lMask == 0)
        return str + L"as asked: no current profile, nothing to check for " + Quoted(check.strName) + L" (firewall " +
               AskedWord(check) + L" was asked)\n";
    if (check.fAsAsked)
        return str + L"as asked: firewall " + AskedWord(check) + L" for " + Quoted(check.strName) +
               L" in every current profile\n";
    return str + FailureSentence(failure) + L"\n";
}

void AddOutcomeJson(const CCheckOutcome& check, CJsonObject* pJson)
{
    pJson->String(L"connection", check.strName).String(L"asked", AskedWord(check));
    if (check.fDecided)
        pJson->Bool(L"asAsked", check.fAsAsked);
    else
        pJson->Null(L"asAsked");
    if (FAILED(check.policy.hr))
    {
        pJson->Null(L"mask").Raw(L"currentProfiles", L"[]").Raw(L"profiles", L"[]").Null(L"localPolicy");
        return;
    }
    CJsonArray profiles;
    for (const auto& profile : check.policy.profiles)
    {
        if (!IsCurrent(check.policy, profile))
            continue;
        CJsonObject json;
        json.String(L"profile", profile.pszName).Number(L"type", profile.lType).String(L"hr", HexCode(profile.hrList));
        const bool fListed = SUCCEEDED(profile.hrList) && IsListed(profile, check.strName);
        if (FAILED(profile.hrList))
            json.Null(L"listed").Null(L"firewallOn");
        else
            json.Bool(L"listed", fListed).Bool(L"firewallOn", !fListed);
        profiles.Raw(json.Text());
    }
    pJson->Number(L"mask", check.policy.lMask)
        .Raw(L"currentProfiles", CurrentProfilesJson(check.policy.lMask))
        .Raw(L"profiles", profiles.Text())
        .Raw(L"localPolicy", ModifyStateJson(check.policy.modifyState));
}
