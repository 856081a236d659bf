#include "CommandTable.h"

#include "CheckCommand.h"
#include "CommandLine.h"
#include "Results.h"

// The runners, each defined in its command's file.
CResult RunOffCommand(const CCommand& cmd);
CResult RunOnCommand(const CCommand& cmd);
CResult RunQueryCommand(const CCommand& cmd);
CResult RunShowCommand(const CCommand& cmd);
CResult RunConnectionsCommand(const CCommand& cmd);
CResult RunReconcileCommand(const CCommand& cmd);
CResult RunCheckCommand(const CCommand& cmd);
CResult RunHelpCommand(const CCommand& cmd);

namespace
{
const size_t kAnyNumber = static_cast<size_t>(-1);

const CCommandRow kCommands[] = {
    {L"off", L"NAME", L"switch the firewall off for the connection NAME (exclset 0)", 1, 1, true, true,
     nullptr, RunOffCommand},
    {L"on", L"NAME", L"switch it on again (exclset 1)", 1, 1, true, true, nullptr, RunOnCommand},
    {L"query", L"NAME...", L"whether the firewall is on for each NAME (one exclprobe run)", 1, kAnyNumber, false,
     false, nullptr, RunQueryCommand},
    {L"show", L"", L"the current profiles and every profile's excluded connections", 0, 0, false, false,
     nullptr, RunShowCommand},
    {L"connections", L"",
     L"the machine's connections, whether the firewall is on for each, and list entries that name none", 0, 0, false,
     false, nullptr, RunConnectionsCommand},
    {L"reconcile", L"",
     L"bring the recorded exclusions after their adapters (renamed: moved; gone: taken out)", 0, 0, true, false,
     nullptr, RunReconcileCommand},
    {L"check", L"off|on NAME",
     L"exit 0 when NAME's firewall is already off (on) in every current profile, 1 when not; reads only", 2, 2, false,
     false, CheckNamesFault, RunCheckCommand},
};
} // namespace

const CCommandRow kHelpCommand = {L"help", L"", L"this text", 0, 0, false, false, nullptr, RunHelpCommand};

CCommandRows CommandRows()
{
    return CCommandRows{std::begin(kCommands), std::end(kCommands)};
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
