#include "CheckCommand.h"

#include <cwchar>

#include "CommandLine.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "MachineConnections.h"
#include "PolicyText.h"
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

const wchar_t* AskedWord(const CCheckOutcome& check)
{
    return check.fFirewallOn ? L"on" : L"off";
}
} // namespace

std::wstring CheckNamesFault(const std::vector<std::wstring>& names)
{
    if (names.empty())
        return L"check is followed by off or on and the name of a connection: exclctl check off NAME";
    if (!SameWord(names[0], L"off") && !SameWord(names[0], L"on"))
        return L"check is followed by off or on, not by " + Quoted(names[0]);
    if (names.size() == 1)
    {
        const wchar_t* pszAsked = SameWord(names[0], L"on") ? L"on" : L"off";
        return std::wstring(L"check ") + pszAsked + L" needs the name of a connection: exclctl check " + pszAsked +
               L" NAME";
    }
    return std::wstring();
}

// Reads only (the policy, in process): it starts no program, takes no lock,
// and a check that cannot be sure is a failure, never an answer.
CResult RunCheckCommand(const CCommand& cmd)
{
    CResult result;
    CCheckOutcome& check = result.Emplace<CCheckOutcome>();
    check.fFirewallOn = SameWord(cmd.names[0], L"on");
    check.strName = cmd.names[1];
    // A name no set could write: the check could only ever say "not as asked".
    const HRESULT hrName = ExclHostCheckName(check.strName.c_str(), EXCLHOST_NAME_FOR_SET);
    if (hrName == EXCLHOST_E_NAME_EMPTY)
    {
        // The library's sentence is a set's: a check says it of itself.
        result.failure.RecordFor(kExitRefusedName, hrName,
                                 L"cannot check " + Quoted(check.strName) +
                                     L": the name is empty, and no connection has an empty name",
                                 check.strName);
        result.failure.fCodeSaid = true;
        return result;
    }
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
    size_t cCurrent = 0;
    for (const auto& profile : check.policy.profiles)
    {
        if (!IsCurrent(check.policy, profile))
            continue;
        ++cCurrent;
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
    // "As asked in every current profile" is no answer when no list applies:
    // none current (mask 0), or a mask that names no profile known.
    if (cCurrent == 0)
    {
        wchar_t szMask[16] = {};
        _snwprintf(szMask, 15, L"0x%lX", static_cast<unsigned long>(check.policy.lMask));
        result.failure.RecordFor(
            kExitCheckFailed, S_OK,
            L"cannot tell whether the firewall is " + std::wstring(AskedWord(check)) + L" for " +
                Quoted(check.strName) + L": " +
                (check.policy.lMask == 0 ? std::wstring(L"no profile is current, so no list was read")
                                         : L"the current profile mask " + std::wstring(szMask) +
                                               L" names none of the profiles public, private and domain, so no "
                                               L"list was read"),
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

std::wstring CheckText(const COutcome& outcome, const CFailure& /*failure*/)
{
    const CCheckOutcome& check = OutcomeOf<CCheckOutcome>(outcome);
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
    // "Not as asked" is the failure's, which stderr says.
    if (check.fDecided && check.fAsAsked)
        return str + L"as asked: firewall " + AskedWord(check) + L" for " + Quoted(check.strName) +
               L" in every current profile\n";
    return str;
}

void AddCheckJson(const COutcome& outcome, CJsonObject* pJson)
{
    const CCheckOutcome& check = OutcomeOf<CCheckOutcome>(outcome);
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
