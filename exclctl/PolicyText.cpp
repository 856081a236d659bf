#include "PolicyText.h"

#include "Escaping.h"
#include "ProfileTypes.h"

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

std::wstring ModifyStateText(const CModifyStateView& state, const wchar_t* pszIndent)
{
    const std::wstring strFault = ModifyStateFault(state);
    if (strFault.empty())
        return std::wstring();
    if (FAILED(state.hr))
        return pszIndent + strFault + L": " + CodeText(state.hr) + L"\n";
    switch (state.lState)
    {
    case EXCLHOST_MODIFY_STATE_GP_OVERRIDE:
        return pszIndent + strFault + L": a change is written, but Group Policy's setting applies\n";
    case EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED:
        return pszIndent + strFault + L": inbound rules do not take effect, whatever the lists say\n";
    default: return pszIndent + strFault + L"\n";
    }
}

bool RecordPolicyReadFailure(const CPolicyView& view, EExitStatus status, CFailure* pFailure)
{
    if (FAILED(view.hr))
    {
        pFailure->Record(status, view.hr, L"cannot read the firewall policy");
        return false;
    }
    for (const auto& profile : view.profiles)
    {
        if (FAILED(profile.hrList))
            pFailure->Record(status, profile.hrList, std::wstring(L"the ") + profile.pszName + L" list cannot be read");
    }
    return true;
}

std::wstring CurrentText(const CPolicyView& view)
{
    std::wstring strCurrent;
    for (const auto& profile : view.profiles)
    {
        if (view.lMask & profile.lType)
            strCurrent += (strCurrent.empty() ? L"" : L", ") + std::wstring(profile.pszName);
    }
    return L"current profiles: " + (strCurrent.empty() ? std::wstring(L"none") : strCurrent) + L"\n" +
           ModifyStateText(view.modifyState, L"");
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
    for (const CProfileType& profile : g_ProfileTable)
    {
        if (lMask & profile.lType)
            current.Raw(Quoted(profile.pszName));
    }
    return current.Text();
}

namespace
{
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
} // namespace

void AddPolicyJson(const CPolicyView& view, CJsonObject* pJson)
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
