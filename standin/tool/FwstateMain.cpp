// fwstate: shows and sets the firewall policy stand-in's state for tests and
// by hand. Usage below and in standin/README.md.

#include <windows.h>

#include <cstdio>

#include "StandinEnvironment.h"
#include "ToolCommands.h"

namespace
{
// Written by hand, not built from kCommands or the parsers, so a new command, option or call name
// has to be added here as well. Backslashes are doubled for C++: four in the source print as two.
constexpr char kUsage[] =
    "usage: fwstate [--state <path>] <command>\n"
    "  the state file is <path>, else %EXCLFW_STANDIN_STATE%, else\n"
    "  C:\\users\\Public\\exclfw-standin.state; its log is the same path + .log\n"
    "commands:\n"
    "  reset                        reset the state (mask 0, modify state ok, lists empty, no\n"
    "                               faults), clear the log\n"
    "  mask <n>                     set the current-profile mask\n"
    "  modify-state <state>         set the local policy modify state: ok, gp-override,\n"
    "                               inbound-blocked, or a number\n"
    "  list <profile> empty         deliver the profile's list as VT_EMPTY\n"
    "  list <profile> [--lbound <n>] [--] [<entry>...]\n"
    "                               deliver an array (lower bound 0 unless given) of the entries;\n"
    "                               an entry is a name with the escapes \\\\ \\\" \\n \\r \\t \\0 \\uXXXX,\n"
    "                               or i4:<n> for a VT_I4 element\n"
    "  fail <create|mask|get|put|modify-state> <profile|any> <hr> [<skip> [<times>]]\n"
    "                               add a fault: matching calls pass <skip> times (default 0), then\n"
    "                               fail with <hr> <times> times (default 0: for ever); <hr> is a\n"
    "                               number (0x80004005, -2147467259) or a name (E_FAIL, E_ACCESSDENIED,\n"
    "                               E_OUTOFMEMORY, E_INVALIDARG, REGDB_E_CLASSNOTREG, ...)\n"
    "  faults clear                 remove every fault\n"
    "  show                         print the mask, the modify state, each profile's list and\n"
    "                               each fault\n"
    "  log                          print the log\n"
    "  log clear                    clear the log\n"
    "profiles: 1 domain, 2 private, 4 public. exit: 0 done, 1 I/O failure, 2 bad usage\n";

// pfnRun prints nothing about bad arguments itself: it returns kExitUsage, and wmain prints the
// usage text for it.
struct CCommand
{
    const wchar_t* pszName;
    int (*pfnRun)(const std::wstring& strPath, const CArgs& args);
};

// Names are matched whole and with their case. No two are equal, so the order of the rows has no
// effect.
constexpr CCommand kCommands[] = {
    {L"reset", CommandReset},   {L"mask", CommandMask}, {L"modify-state", CommandModifyState},
    {L"list", CommandList},     {L"fail", CommandFail}, {L"faults", CommandFaults},
    {L"show", CommandShow},     {L"log", CommandLog},
};

// Goes to stderr, so that stdout carries only what show and log print.
int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
} // namespace

int wmain(int argc, wchar_t* argv[])
{
    CArgs args(argv + 1, argv + argc);
    std::wstring strPath;
    // --state counts only as the first argument and with a path after it. A lone --state takes the
    // other branch, matches no command and so ends in the usage text.
    if (args.size() >= 2 && args[0] == L"--state")
    {
        strPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    else
    {
        strPath = Standin::StatePathFromEnvironment();
    }
    // "--state x" with no command leaves args empty here; args[0] below relies on this check.
    if (args.empty() || strPath.empty())
        return Usage();

    // A copy, not a reference: the erase on the next line would change or destroy the string
    // behind args[0].
    const std::wstring strCommand = args[0];
    args.erase(args.begin());
    for (const CCommand& command : kCommands)
    {
        if (strCommand == command.pszName)
        {
            const int nExit = command.pfnRun(strPath, args);
            return nExit == kExitUsage ? Usage() : nExit;
        }
    }
    return Usage();
}
