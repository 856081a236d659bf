#include "SetCommand.h"

#include "CommandLine.h"
#include "Console.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "MachineConnections.h"
#include "PolicyText.h"
#include "ProfileChange.h"
#include "RecordPlace.h"
#include "exclhost.h"

namespace
{
// The lock file beside exclset, as the library names it.
std::wstring SetLockOf(const std::wstring& strExclset)
{
    const size_t iSlash = strExclset.find_last_of(L"\\/");
    return (iSlash == std::wstring::npos ? std::wstring() : strExclset.substr(0, iSlash + 1)) + L"exclset.lock";
}

// The lock a set met held: the record's, which it takes first, or else the
// exclset folder's. *ppszWhich: "record", "set".
std::wstring HeldLockOf(const std::wstring& strExclset, const wchar_t** ppszWhich)
{
    const std::wstring strRecordLock = RecordLockPath();
    const bool fRecord = IsLockFileHeld(strRecordLock);
    *ppszWhich = fRecord ? L"record" : L"set";
    return fRecord ? strRecordLock : SetLockOf(strExclset);
}

HRESULT CallSet(const std::wstring& strExclset, const EXCLHOST_SET_OPTIONS& options, CSetOutcome* pSet)
{
    const BOOL fOn = pSet->fFirewallOn ? TRUE : FALSE;
    if (pSet->strAdapter.empty())
        return ExclHostSetFirewall(strExclset.c_str(), pSet->strName.c_str(), fOn, &options, &pSet->result);
    const HRESULT hr =
        ExclHostSetFirewallForAdapter(strExclset.c_str(), pSet->strAdapter.c_str(), fOn, &options, &pSet->result);
    pSet->strName = pSet->result.szConnection;
    return hr;
}

// The locks are tried once without waiting, so that a wait for one is said
// before it begins, naming the lock that is held; the wait itself is the
// library's default bound. *pstrLock: the lock waited for, if any.
HRESULT SetSayingAnyWait(const CCommand& cmd, const std::wstring& strExclset, CSetOutcome* pSet,
                         std::wstring* pstrLock)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    if (cmd.fWhatIf)
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
    else
        options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_NONE;
    const HRESULT hr = CallSet(strExclset, options, pSet);
    if (hr != EXCLHOST_E_LOCK_TIMEOUT || cmd.fWhatIf)
        return hr;
    const wchar_t* pszWhich = L"";
    *pstrLock = HeldLockOf(strExclset, &pszWhich);
    // JSON promises nothing on stderr; the text form says it once.
    if (!cmd.fJson)
        COutput(STD_ERROR_HANDLE)
            .Write(L"exclctl: waiting for the " + std::wstring(pszWhich) + L" lock " + QuotedPath(*pstrLock) +
                   L" (another set or a reconcile holds it), at most " +
                   std::to_wstring(EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS / 1000) + L" s\n");
    options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT;
    return CallSet(strExclset, options, pSet);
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

// What the set is for, in words: the name, and the adapter it was asked by.
std::wstring SetTarget(const CSetOutcome& set)
{
    if (set.strAdapter.empty())
        return Quoted(set.strName);
    return set.strName.empty() ? L"adapter " + set.strAdapter
                               : Quoted(set.strName) + L" (adapter " + set.strAdapter + L")";
}

EExitStatus SetFailureStatus(HRESULT hr)
{
    switch (hr)
    {
    case EXCLHOST_E_NAME_EMPTY:
    case EXCLHOST_E_NAME_NOT_REPRESENTABLE:
    case EXCLHOST_E_NAME_TOO_LONG:
    case EXCLHOST_E_NAME_BAD_CHARACTER: return kExitRefusedName;
    case EXCLHOST_E_ADAPTER_UNKNOWN: return kExitAdapterUnknown;
    case EXCLHOST_E_ADAPTER_GUID_INVALID: return kExitUsage;
    case EXCLHOST_E_RECORD_DAMAGED: return kExitRecordDamaged;
    case EXCLHOST_E_REFUSED_BY_POLICY: return kExitRefusedByPolicy;
    case EXCLHOST_E_NOT_SET_TOOL: return kExitNotSetTool;
    default: return kExitSetFailed;
    }
}

// The fence's refusal as the library told it (its error info's detail: the
// policy value's path, then why), and the description of the adapter that
// has the name now, read after it (nothing else calls the library between).
CFenceRefusal FenceRefusal(const std::wstring& strName)
{
    CFenceRefusal refusal;
    refusal.fRefused = true;
    const std::wstring strDetail = LastErrorInfo().szDetail;
    const std::wstring strPrefix = std::wstring(EXCLHOST_FENCE_POLICY_VALUE) + L": ";
    refusal.strReason = strDetail.compare(0, strPrefix.size(), strPrefix) == 0 ? strDetail.substr(strPrefix.size())
                                                                             : strDetail;
    EXCLHOST_FENCE* pFence = nullptr;
    if (SUCCEEDED(ExclHostReadFence(&pFence)))
    {
        for (DWORD i = 0; i < pFence->cAdapters && !refusal.fAdapter; ++i)
        {
            // The fence compares names as the lists do: exactly.
            if (strName == pFence->pAdapters[i].pszName)
            {
                refusal.fAdapter = true;
                refusal.strDescription = pFence->pAdapters[i].pszDescription;
            }
        }
        ExclHostFreeFence(pFence);
    }
    return refusal;
}

// What failed, for the failure's sentence: the set, and what is known of
// why, naming the file it concerns. Called right after the set, while the
// library's error info is still that call's.
void RecordSetFailure(const CCommand& cmd, const CSetOutcome& set, HRESULT hr, const std::wstring& strExclset,
                      const std::wstring& strLock, CFailure* pFailure)
{
    if (hr == EXCLHOST_E_REFUSED_BY_POLICY)
    {
        const std::wstring strWhy = L": " + set.refusal.strReason + L" (policy value " +
                                    QuotedPath(EXCLHOST_FENCE_POLICY_VALUE) + L")";
        pFailure->RecordFor(SetFailureStatus(hr), hr,
                            cmd.fWhatIf ? L"what if: switching the firewall off for " + SetTarget(set) +
                                              L" would be refused by the administrators' fence" + strWhy
                                        : L"the administrators' fence refused switching the firewall off for " +
                                              SetTarget(set) + strWhy + L"; nothing was changed",
                            set.strName.empty() ? set.strAdapter : set.strName);
        pFailure->fCodeSaid = true;
        return;
    }
    if (hr == EXCLHOST_E_NOT_SET_TOOL)
    {
        pFailure->RecordFor(SetFailureStatus(hr), hr,
                            std::wstring(L"cannot switch the firewall ") + (set.fFirewallOn ? L"on" : L"off") +
                                L" for " + SetTarget(set) + L": " + QuotedPath(strExclset) +
                                L" is not the set tool (its version resource does not name exclset); nothing was "
                                L"written or started",
                            set.strName.empty() ? set.strAdapter : set.strName);
        pFailure->fCodeSaid = true;
        return;
    }
    std::wstring strWhat = std::wstring(cmd.fWhatIf ? L"cannot tell what switching the firewall "
                                                    : L"cannot switch the firewall ") +
                           (set.fFirewallOn ? L"on" : L"off") + L" for " + SetTarget(set) +
                           (cmd.fWhatIf ? L" would change" : L"");
    bool fCodeSaid = false;
    // A what-if reads the lists only: no failure of it is the record's.
    const std::wstring strRecord = cmd.fWhatIf ? std::wstring() : RecordFailureText(hr);
    if (hr == EXCLHOST_E_START_FAILED)
    {
        strWhat += L" (" + QuotedPath(strExclset) + L": " +
                   ErrorText(HRESULT_FROM_WIN32(LastErrorInfo().dwWin32Error)) + L")";
    }
    else if (hr == EXCLHOST_E_LOCK_TIMEOUT && !strLock.empty())
    {
        strWhat += L": the lock " + QuotedPath(strLock) + L" stayed held for longer than " +
                   std::to_wstring(EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS / 1000) + L" s; nothing was changed";
        fCodeSaid = true;
    }
    else if (hr == EXCLHOST_E_SET_FAILED)
    {
        // exclset's exit status 1 is all that is known of why: a list it
        // could not read or write, or the machine's lists lock kept by
        // another run. What each list is now, the report says.
        strWhat += L": exclset failed (exit status 1: a list it could not read or write, or the machine's lists "
                   L"lock held by another run); the report gives each current profile's list as read after the run";
        fCodeSaid = true;
    }
    else if (!strRecord.empty())
    {
        strWhat += L": " + strRecord;
    }
    pFailure->RecordFor(SetFailureStatus(hr), hr, strWhat, set.strName.empty() ? set.strAdapter : set.strName);
    pFailure->fCodeSaid = fCodeSaid;
}

// off and on differ only in what they ask; by name and by adapter only in
// which library call they make.
CResult RunSet(const CCommand& cmd, bool fFirewallOn)
{
    CResult result;
    std::wstring strExclset;
    if (!ProgramPath(cmd.strExclset, L"exclset.exe", &strExclset, &result.failure))
        return result;
    CSetOutcome& set = result.Emplace<CSetOutcome>();
    set.fFirewallOn = fFirewallOn;
    set.fWhatIf = cmd.fWhatIf;
    set.strAdapter = cmd.strAdapter;
    if (set.strAdapter.empty())
    {
        set.strName = cmd.names[0];
        // A refused name is refused before anything else is looked at.
        if (SUCCEEDED(ExclHostCheckName(set.strName.c_str(), EXCLHOST_NAME_FOR_SET)))
            set.warnings = WarningsFor(set.strName);
    }
    std::wstring strLock;
    const HRESULT hr = SetSayingAnyWait(cmd, strExclset, &set, &strLock);
    set.dwExclsetExit = set.result.dwExitCode;
    // A set that failed was not made, whatever its result's hrRecord says.
    if (hr == EXCLHOST_S_NOT_RECORDED)
    {
        CWarning warning;
        warning.kind = EWarning::NotRecorded;
        warning.hr = set.result.hrRecord;
        set.warnings.push_back(warning);
        result.failure.RecordFor(kExitNotRecorded, set.result.hrRecord,
                                 L"the set for " + Quoted(set.strName) + L" was made, but not recorded", set.strName);
    }
    else if (FAILED(hr))
    {
        if (hr == EXCLHOST_E_REFUSED_BY_POLICY)
            set.refusal = FenceRefusal(set.strName);
        RecordSetFailure(cmd, set, hr, strExclset, strLock, &result.failure);
    }
    return result;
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
    CModifyStateView state;
    state.hr = result.hrModifyState;
    state.lState = result.lModifyState;
    return CJsonObject()
        .Number(L"mask", result.lCurrentProfileTypes)
        .Raw(L"currentProfiles", CurrentProfilesJson(result.lCurrentProfileTypes))
        .Bool(L"nothingToChange", result.lCurrentProfileTypes == 0)
        .Raw(L"profiles", ProfileChangesJson(result.aProfiles))
        .Raw(L"localPolicy", ModifyStateJson(state))
        .Text();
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

std::wstring SetText(const COutcome& outcome, const CFailure& failure)
{
    const CSetOutcome& set = OutcomeOf<CSetOutcome>(outcome);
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

void AddSetJson(const COutcome& outcome, CJsonObject* pJson)
{
    const CSetOutcome& set = OutcomeOf<CSetOutcome>(outcome);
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
    if (!set.refusal.fRefused)
    {
        pJson->Null(L"refusedByPolicy");
        return;
    }
    CJsonObject refusal;
    refusal.String(L"policyValue", EXCLHOST_FENCE_POLICY_VALUE);
    if (set.refusal.fAdapter)
        refusal.String(L"adapterDescription", set.refusal.strDescription);
    else
        refusal.Null(L"adapterDescription");
    refusal.String(L"reason", set.refusal.strReason);
    pJson->Raw(L"refusedByPolicy", refusal.Text());
}
