#include "CommandLine.h"
#include "Console.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "MachineConnections.h"
#include "PolicyText.h"
#include "Results.h"
#include "SetByAdapter.h"
#include "exclhost.h"

namespace
{
// The lock file beside exclset, as the library names it.
std::wstring LockFileOf(const std::wstring& strExclset)
{
    const size_t iSlash = strExclset.find_last_of(L"\\/");
    return (iSlash == std::wstring::npos ? std::wstring() : strExclset.substr(0, iSlash + 1)) + L"exclset.lock";
}

// The folder's lock is tried once without waiting, so that a wait for it is
// said before it begins; the wait itself is the library's default bound.
HRESULT SetSayingAnyWait(const CCommand& cmd, const std::wstring& strExclset, CSetOutcome* pSet)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    if (cmd.fWhatIf)
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
    else
        options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_NONE;
    const BOOL fOn = pSet->fFirewallOn ? TRUE : FALSE;
    const HRESULT hr = ExclHostSetFirewall(strExclset.c_str(), pSet->strName.c_str(), fOn, &options, &pSet->result);
    if (hr != EXCLHOST_E_LOCK_TIMEOUT || cmd.fWhatIf)
        return hr;
    // JSON promises nothing on stderr; the text form says it once.
    if (!cmd.fJson)
        COutput(STD_ERROR_HANDLE)
            .Write(L"exclctl: waiting for the set lock " + QuotedPath(LockFileOf(strExclset)) +
                   L" (another set on that folder is running), at most " +
                   std::to_wstring(EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS / 1000) + L" s\n");
    options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT;
    return ExclHostSetFirewall(strExclset.c_str(), pSet->strName.c_str(), fOn, &options, &pSet->result);
}

// The lists compare names exactly, so a name no connection has changes
// nothing that any connection uses; the set still runs, as asked.
std::vector<CWarning> WarningsFor(const std::wstring& strName)
{
    std::vector<CWarning> warnings;
    std::vector<CMachineConnection> connections;
    const HRESULT hr = ListMachineConnections(&connections);
    std::wstring strMatch;
    const ENameMatch match = SUCCEEDED(hr) ? MatchConnection(strName, connections, &strMatch) : ENameMatch::None;
    if (FAILED(hr))
    {
        CWarning warning;
        warning.kind = EWarning::ConnectionsUnknown;
        warning.hr = hr;
        warnings.push_back(warning);
    }
    else if (match == ENameMatch::None)
    {
        warnings.emplace_back();
    }
    else if (match == ENameMatch::OtherCase)
    {
        CWarning warning;
        warning.kind = EWarning::OtherCase;
        warning.strMatch = strMatch;
        warnings.push_back(warning);
    }
    return warnings;
}

// off and on differ only in what they ask.
CResult RunSet(const CCommand& cmd, bool fFirewallOn)
{
    CResult result;
    std::wstring strExclset;
    if (!ProgramPath(cmd.strExclset, L"exclset.exe", &strExclset, &result.failure))
        return result;
    CSetOutcome& set = result.outcome.emplace<CSetOutcome>();
    set.fFirewallOn = fFirewallOn;
    set.fWhatIf = cmd.fWhatIf;
    set.strAdapter = cmd.strAdapter;
    HRESULT hr = S_OK;
    if (!set.strAdapter.empty())
    {
        EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
        if (cmd.fWhatIf)
            options.dwFlags = EXCLHOST_SET_WHAT_IF;
        hr = RunAdapterSet(strExclset, options, &set);
    }
    else
    {
        set.strName = cmd.names[0];
        // A refused name is refused before anything else is looked at.
        if (SUCCEEDED(ExclHostCheckName(set.strName.c_str(), EXCLHOST_NAME_FOR_SET)))
            set.warnings = WarningsFor(set.strName);
        hr = SetSayingAnyWait(cmd, strExclset, &set);
    }
    AddRecordWarning(hr, &set);
    set.dwExclsetExit = set.result.dwExitCode;
    if (FAILED(hr))
    {
        std::wstring strWhat = std::wstring(cmd.fWhatIf ? L"cannot tell what switching the firewall "
                                                        : L"cannot switch the firewall ") +
                               (set.fFirewallOn ? L"on" : L"off") + L" for " + SetTarget(set) +
                               (cmd.fWhatIf ? L" would change" : L"");
        if (hr == EXCLHOST_E_START_FAILED)
            strWhat += L" (" + QuotedPath(strExclset) + L": " +
                       ErrorText(HRESULT_FROM_WIN32(LastErrorInfo().dwWin32Error)) + L")";
        result.failure.RecordFor(SetFailureStatus(hr), hr, strWhat,
                                 set.strName.empty() ? set.strAdapter : set.strName);
    }
    else if (hr == EXCLHOST_S_NOT_RECORDED)
    {
        result.failure.RecordFor(kExitNotRecorded, set.result.hrRecord,
                                 L"the set for " + Quoted(set.strName) + L" was made, but not recorded", set.strName);
    }
    return result;
}
} // namespace

CResult RunOffCommand(const CCommand& cmd)
{
    return RunSet(cmd, false);
}

CResult RunOnCommand(const CCommand& cmd)
{
    return RunSet(cmd, true);
}

namespace
{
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

const wchar_t* WarningWord(EWarning kind)
{
    switch (kind)
    {
    case EWarning::NoConnection: return L"noConnection";
    case EWarning::OtherCase: return L"otherCase";
    case EWarning::ConnectionsUnknown: return L"connectionsUnknown";
    case EWarning::NotRecorded: return L"notRecorded";
    }
    return L"unknown";
}

std::wstring ReportJson(const EXCLHOST_SET_RESULT& result)
{
    if (FAILED(result.hrReport))
        return L"null";
    CJsonArray profiles;
    for (const auto& change : result.aProfiles)
        profiles.Raw(CJsonObject()
                         .String(L"profile", ProfileWord(change.lProfileType))
                         .Number(L"type", change.lProfileType)
                         .String(L"change", ChangeWord(change.dwChange))
                         .String(L"hr", HexCode(change.hrList))
                         .Text());
    CModifyStateView state;
    state.hr = result.hrModifyState;
    state.lState = result.lModifyState;
    return CJsonObject()
        .Number(L"mask", result.lCurrentProfileTypes)
        .Raw(L"currentProfiles", CurrentProfilesJson(result.lCurrentProfileTypes))
        .Bool(L"nothingToChange", result.lCurrentProfileTypes == 0)
        .Raw(L"profiles", profiles.Text())
        .Raw(L"localPolicy", ModifyStateJson(state))
        .Text();
}
} // namespace

std::wstring OutcomeText(const CSetOutcome& set, const CFailure& failure)
{
    const bool fOk = failure.Ok();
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

void AddOutcomeJson(const CSetOutcome& set, CJsonObject* pJson)
{
    // What was asked, in words no reader takes for the state it is now in: a
    // failed run leaves that unknown.
    pJson->String(L"connection", set.strName)
        .String(L"asked", set.fFirewallOn ? L"on" : L"off")
        .Bool(L"whatIf", set.fWhatIf);
    if (set.dwExclsetExit == EXCLHOST_EXIT_CODE_NOT_RUN)
        pJson->Null(L"exclsetExitCode");
    else
        pJson->Number(L"exclsetExitCode", set.dwExclsetExit);
    CJsonArray warnings;
    for (const auto& warning : set.warnings)
    {
        CJsonObject json;
        json.String(L"kind", WarningWord(warning.kind));
        if (warning.kind == EWarning::OtherCase)
            json.String(L"matches", warning.strMatch);
        else
            json.Null(L"matches");
        if (warning.kind == EWarning::ConnectionsUnknown || warning.kind == EWarning::NotRecorded)
            json.String(L"hr", HexCode(warning.hr));
        else
            json.Null(L"hr");
        warnings.Raw(json.Text());
    }
    pJson->Raw(L"warnings", warnings.Text()).Raw(L"report", ReportJson(set.result));
}
