#include "Commands.h"
#include "ConnectionMatch.h"
#include "Connections.h"
#include "Escaping.h"
#include "SetByAdapter.h"
#include "exclhost.h"

namespace
{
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
        hr = ExclHostSetFirewall(strExclset.c_str(), set.strName.c_str(), set.fFirewallOn ? TRUE : FALSE, &options,
                                 &set.result);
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
            strWhat += L" (" + Quoted(strExclset) + L": " + ErrorText(HRESULT_FROM_WIN32(LastErrorInfo().dwWin32Error)) + L")";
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
