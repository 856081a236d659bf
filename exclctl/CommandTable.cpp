#include "CommandTable.h"

#include "CheckCommand.h"
#include "CommandLine.h"
#include "ConnectionsCommand.h"
#include "HelpCommand.h"
#include "QueryCommand.h"
#include "ReconcileCommand.h"
#include "RestoreCommand.h"
#include "Results.h"
#include "SetCommand.h"
#include "ShowCommand.h"

namespace
{
const size_t kAnyNumber = static_cast<size_t>(-1);

const CCommandRow kCommands[] = {
    {L"off", L"NAME", L"switch the firewall off for the connection NAME (exclset 0)", 1, 1,
     kTakesWhatIf | kTakesAdapter, nullptr, RunOffCommand, SetText, AddSetJson},
    {L"on", L"NAME", L"switch it on again (exclset 1)", 1, 1, kTakesWhatIf | kTakesAdapter, nullptr, RunOnCommand,
     SetText, AddSetJson},
    {L"query", L"NAME...", L"whether the firewall is on for each NAME (one exclprobe run)", 1, kAnyNumber,
     kCommandPlain, nullptr, RunQueryCommand, QueryText, AddQueryJson},
    {L"show", L"", L"the current profiles and every profile's excluded connections", 0, 0, kCommandPlain, nullptr,
     RunShowCommand, ShowText, AddShowJson},
    {L"connections", L"",
     L"the machine's connections, whether the firewall is on for each, and list entries that name none", 0, 0,
     kCommandPlain, nullptr, RunConnectionsCommand, ConnectionsText, AddConnectionsJson},
    {L"reconcile", L"",
     L"bring the recorded exclusions after their adapters (renamed: moved; gone: taken out)", 0, 0, kTakesWhatIf,
     nullptr, RunReconcileCommand, ReconcileText, AddReconcileJson},
    {L"restore", L"",
     L"switch the firewall back on where the record says these tools switched it off, and drop those records", 0, 0,
     kTakesWhatIf | kTakesTool | kTakesUninstall, nullptr, RunRestoreCommand, RestoreText, AddRestoreJson},
    {L"check", L"off|on NAME",
     L"exit 0 when NAME's firewall is already off (on) in every current profile, 1 when not; reads only", 2, 2,
     kCommandPlain, CheckNamesFault, RunCheckCommand, CheckText, AddCheckJson},
};
} // namespace

const CCommandRow kHelpCommand = {
    L"help", L"", L"this text", 0, 0, kCommandPlain, nullptr, RunHelpCommand, HelpText, AddHelpJson};

CCommandRows CommandRows()
{
    return CCommandRows{std::begin(kCommands), std::end(kCommands)};
}

std::wstring CommandsTaking(DWORD dwFlag)
{
    std::vector<const wchar_t*> words;
    for (const auto& row : CommandRows())
    {
        if (row.Takes(dwFlag))
            words.push_back(row.pszWord);
    }
    std::wstring str;
    for (size_t i = 0; i < words.size(); ++i)
        str += (i == 0 ? L"" : i + 1 == words.size() ? L" and " : L", ") + std::wstring(words[i]);
    return str;
}

CResult RunCommand(const CCommand& cmd)
{
    CResult result = cmd.IsUsageError() ? FailedResult(nullptr, kExitUsage, S_OK, cmd.strUsageError)
                     : cmd.pCommand     ? cmd.pCommand->pfnRun(cmd)
                                        // The parser gives either a usage error or a command.
                                        : FailedResult(nullptr, kExitInternalError, E_UNEXPECTED, L"no command to run");
    result.pCommand = cmd.pCommand;
    return result;
}
