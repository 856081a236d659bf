#include "Commands.h"
#include "Console.h"
#include "ConnectionMatch.h"
#include "Connections.h"
#include "Escaping.h"
#include "SetByAdapter.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's connections, until exclctl has them from the header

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
    std::vector<CConnection> connections;
    HRESULT hr = Connections::List(&connections);
    CConnectionMatch match;
    if (SUCCEEDED(hr))
        hr = ConnectionMatch::Find(strName, connections, &match);
    if (FAILED(hr))
    {
        CWarning warning;
        warning.kind = EWarning::ConnectionsUnknown;
        warning.hr = hr;
        warnings.push_back(warning);
    }
    else if (match.match == EConnectionMatch::None)
    {
        warnings.emplace_back();
    }
    else if (match.match == EConnectionMatch::OtherCase)
    {
        CWarning warning;
        warning.kind = EWarning::OtherCase;
        warning.strMatch = match.strConnection;
        warnings.push_back(warning);
    }
    return warnings;
}
} // namespace

CResult RunSetCommand(const CCommand& cmd)
{
    CResult result;
    std::wstring strExclset;
    if (!ProgramPath(cmd, cmd.strExclset, L"exclset.exe", &strExclset, &result))
        return result;
    CSetOutcome& set = result.outcome.emplace<CSetOutcome>();
    set.fFirewallOn = cmd.command == ECommand::On;
    set.fWhatIf = cmd.fWhatIf;
    set.strAdapter = cmd.strAdapter;
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    if (cmd.fWhatIf)
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
    HRESULT hr = S_OK;
    if (!set.strAdapter.empty())
    {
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
    AddRecordWarning(&set);
    set.dwExclsetExit = set.result.dwExitCode;
    result.command = cmd.command;
    if (FAILED(hr))
    {
        std::wstring strWhat = std::wstring(cmd.fWhatIf ? L"cannot tell what switching the firewall "
                                                        : L"cannot switch the firewall ") +
                               (set.fFirewallOn ? L"on" : L"off") + L" for " + SetTarget(set) +
                               (cmd.fWhatIf ? L" would change" : L"");
        if (hr == EXCLHOST_E_START_FAILED)
            strWhat += L" (" + QuotedPath(strExclset) + L": " +
                       ErrorText(HRESULT_FROM_WIN32(LastErrorInfo().dwWin32Error)) + L")";
        result.failure.status = SetFailureStatus(hr);
        result.failure.hr = hr;
        result.failure.strWhat = strWhat;
        result.failure.strConnection = set.strName.empty() ? set.strAdapter : set.strName;
        result.failure.fHasConnection = true;
    }
    else if (hr == EXCLHOST_S_NOT_RECORDED)
    {
        result.failure.status = kExitNotRecorded;
        result.failure.hr = set.result.hrRecord;
        result.failure.strWhat = L"the set for " + Quoted(set.strName) + L" was made, but not recorded";
        result.failure.strConnection = set.strName;
        result.failure.fHasConnection = true;
    }
    return result;
}
