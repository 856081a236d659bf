#include "Render.h"

#include <cwchar>

#include "Escaping.h"
#include "Reconcile.h"
#include "SetByAdapter.h"
#include "Usage.h"

std::wstring FailureSentence(const CFailure& failure)
{
    std::wstring str = failure.strWhat;
    if (failure.hr != S_OK)
    {
        const std::wstring strText = ErrorText(failure.hr);
        str += L": " + (strText.empty() ? std::wstring(L"error") : strText) + L" (" + HexCode(failure.hr) + L")";
    }
    return str;
}

namespace
{
std::wstring CodeText(HRESULT hr)
{
    return ErrorText(hr) + L" (" + HexCode(hr) + L")";
}

//! Whether the local lists decide, said only when they may not.
std::wstring ModifyStateText(const CModifyStateView& state, const wchar_t* pszIndent)
{
    if (FAILED(state.hr))
        return pszIndent + std::wstring(L"the local policy's modify state could not be read: ") + CodeText(state.hr) +
               L"\n";
    switch (state.lState)
    {
    case EXCLHOST_MODIFY_STATE_OK: return std::wstring();
    case EXCLHOST_MODIFY_STATE_GP_OVERRIDE:
        return pszIndent + std::wstring(L"Group Policy overrides the local lists (GP_OVERRIDE): a change is written, "
                                        L"but Group Policy's setting applies\n");
    case EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED:
        return pszIndent + std::wstring(L"all inbound traffic is blocked (INBOUND_BLOCKED): inbound rules do not "
                                        L"take effect, whatever the lists say\n");
    default:
        return pszIndent + std::wstring(L"the local policy's modify state is ") + std::to_wstring(state.lState) +
               L", which exclctl does not know\n";
    }
}

std::wstring WarningText(const CSetOutcome& set, const CWarning& warning)
{
    switch (warning.kind)
    {
    case EWarning::NoConnection:
        return L"warning: no connection of this machine is named " + Quoted(set.strName) +
               L" (a removed adapter, or a typo?)\n";
    case EWarning::OtherCase:
        return L"warning: no connection of this machine is named " + Quoted(set.strName) + L"; " +
               Quoted(warning.strMatch) + L" is, in another case, and the lists compare names exactly\n";
    case EWarning::ConnectionsUnknown:
        return L"warning: the machine's connections could not be listed: " + CodeText(warning.hr) + L"\n";
    case EWarning::NotRecorded:
        return L"warning: the set was made, but its record could not be written: " + CodeText(warning.hr) + L"\n";
    }
    return std::wstring();
}

std::wstring ChangeText(const EXCLHOST_PROFILE_CHANGE& change, bool fWhatIf)
{
    switch (change.dwChange)
    {
    case EXCLHOST_CHANGE_ADDED: return fWhatIf ? L"would be added" : L"added";
    case EXCLHOST_CHANGE_REMOVED: return fWhatIf ? L"would be removed" : L"removed";
    case EXCLHOST_CHANGE_ALREADY_SO: return L"already so, nothing to write";
    case EXCLHOST_CHANGE_NOT_READ: return L"the list could not be read: " + CodeText(change.hrList);
    case EXCLHOST_CHANGE_NOT_WRITTEN: return L"could not be written";
    default: return L"unknown";
    }
}

// The report says no profile was current: the set changed nothing, whatever it asked.
bool HadNoCurrentProfile(const CSetOutcome& set)
{
    return SUCCEEDED(set.result.hrReport) && set.result.lCurrentProfileTypes == 0;
}

std::wstring ReportText(const CSetOutcome& set, bool fHeadlineSaidIt)
{
    const EXCLHOST_SET_RESULT& result = set.result;
    if (FAILED(result.hrReport))
        return std::wstring();
    std::wstring str;
    if (result.lCurrentProfileTypes == 0 && !fHeadlineSaidIt)
        str += L"  no current profile: nothing to change\n";
    for (const auto& change : result.aProfiles)
    {
        if (change.dwChange != EXCLHOST_CHANGE_NOT_CURRENT)
            str += std::wstring(L"  ") + ProfileWord(change.lProfileType) + L": " + ChangeText(change, set.fWhatIf) +
                   L"\n";
    }
    CModifyStateView state;
    state.hr = result.hrModifyState;
    state.lState = result.lModifyState;
    return str + ModifyStateText(state, L"  ");
}

std::wstring SetText(const CSetOutcome& set, bool fOk)
{
    std::wstring str;
    for (const auto& warning : set.warnings)
        str += WarningText(set, warning);
    // The headline claims only what the run did: with no current profile it
    // switched nothing.
    const bool fNothing = fOk && HadNoCurrentProfile(set);
    if (fNothing)
        str += std::wstring(set.fWhatIf ? L"what if: " : L"") + L"no current profile: nothing to change for " +
               SetTarget(set) + L" (firewall " + (set.fFirewallOn ? L"on" : L"off") + L" was asked)\n";
    else if (fOk)
        str += std::wstring(set.fWhatIf ? L"what if: firewall " : L"firewall ") + (set.fFirewallOn ? L"on" : L"off") +
               L" for " + SetTarget(set) + (set.fWhatIf ? L" (nothing written)" : L"") + L"\n";
    return str + ReportText(set, fNothing);
}

std::wstring QueryText(const CQueryOutcome& query)
{
    std::wstring str;
    for (const auto& answer : query.answers)
    {
        if (answer.IsKnown())
            str += Quoted(answer.strName) + L": firewall " + (answer.fFirewallOn ? L"on" : L"off");
        else
            str += Quoted(answer.strName) + L": firewall state unknown (not every list could be read: " +
                   ErrorText(answer.hrResult) + L" " + HexCode(answer.hrResult) + L")";
        str += L"\n";
    }
    if (query.fLocalPolicyRead)
        str += ModifyStateText(query.localPolicy, L"");
    return str;
}

std::wstring EntryText(const CEntryView& entry)
{
    if (entry.IsName())
        return Quoted(entry.strName);
    wchar_t szVt[16] = {};
    _snwprintf(szVt, 15, L"<vt=0x%04X>", static_cast<unsigned>(entry.vt));
    return szVt;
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

std::wstring ShowText(const CShowOutcome& show)
{
    const CPolicyView& view = show.view;
    if (FAILED(view.hr))
        return std::wstring();
    std::wstring str = CurrentText(view);
    for (const auto& profile : view.profiles)
    {
        str += std::wstring(profile.pszName) + L" (" + std::to_wstring(profile.lType) + L")" +
               ((view.lMask & profile.lType) ? L", current" : L"") + L":";
        if (FAILED(profile.hrList))
        {
            str += L" cannot be read: " + CodeText(profile.hrList) + L"\n";
            continue;
        }
        str += profile.entries.empty() ? L" no connections\n" : L"\n";
        for (const auto& entry : profile.entries)
            str += L"  " + EntryText(entry) + L"\n";
    }
    return str;
}

std::wstring ConnectionText(const CConnectionView& connection)
{
    std::wstring str = L"  " + Quoted(connection.strName) + L": ";
    if (FAILED(connection.hrAsked))
        str += L"not asked: " + CodeText(connection.hrAsked);
    else if (connection.IsKnown())
        str += std::wstring(L"firewall ") + (connection.fFirewallOn ? L"on" : L"off");
    else
        str += L"firewall state unknown (not every list could be read: " + CodeText(connection.hrResult) + L")";
    return str + L"  (" + connection.strType + L", " + (connection.fUp ? L"up" : L"down") + L", " +
           Quoted(connection.strDescription) + L", adapter " + connection.strAdapterGuid + L")\n";
}

std::wstring ConnectionsText(const CConnectionsOutcome& outcome)
{
    std::wstring str;
    if (SUCCEEDED(outcome.policy.hr))
        str += CurrentText(outcome.policy);
    str += L"connections:" + std::wstring(outcome.connections.empty() ? L" none\n" : L"\n");
    for (const auto& connection : outcome.connections)
        str += ConnectionText(connection);
    if (FAILED(outcome.policy.hr))
        return str;
    str += L"list entries that name no connection here:" + std::wstring(outcome.stale.empty() ? L" none\n" : L"\n");
    for (const auto& stale : outcome.stale)
    {
        str += std::wstring(L"  ") + ProfileWord(stale.lProfile) + L": " + Quoted(stale.strName);
        if (!stale.strOtherCase.empty())
            str += L" (only in another case: " + Quoted(stale.strOtherCase) + L")";
        str += L"\n";
    }
    return str + RecordedEntriesText(outcome);
}
} // namespace

CRendered RenderText(const CResult& result)
{
    CRendered rendered;
    rendered.status = result.failure.status;
    if (const auto* pSet = std::get_if<CSetOutcome>(&result.outcome))
    {
        rendered.strOut = SetText(*pSet, result.Ok());
    }
    else if (const auto* pQuery = std::get_if<CQueryOutcome>(&result.outcome))
    {
        rendered.strOut = QueryText(*pQuery);
    }
    else if (const auto* pShow = std::get_if<CShowOutcome>(&result.outcome))
    {
        rendered.strOut = ShowText(*pShow);
    }
    else if (const auto* pConnections = std::get_if<CConnectionsOutcome>(&result.outcome))
    {
        rendered.strOut = ConnectionsText(*pConnections);
    }
    else if (const auto* pReconcile = std::get_if<CReconcileOutcome>(&result.outcome))
    {
        rendered.strOut = ReconcileText(*pReconcile);
    }
    else if (std::holds_alternative<CHelpOutcome>(result.outcome))
    {
        rendered.strOut = UsageText();
    }
    if (!result.Ok())
    {
        rendered.strErr = L"exclctl: " + FailureSentence(result.failure) + L"\n";
        if (result.failure.status == kExitUsage)
            rendered.strErr += UsageHint();
    }
    return rendered;
}
