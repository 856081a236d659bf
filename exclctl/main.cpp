// exclctl: the firewall exclusion tools from a command line, through exclhost.
//
//   exclctl [options] off NAME | on NAME | query NAME... | show

#include <windows.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "Console.h"
#include "ExitCodes.h"

namespace
{
constexpr wchar_t kUsage[] =
    L"usage: exclctl [--json] [--exclset PATH] [--exclprobe PATH] COMMAND\n"
    L"\n"
    L"  off NAME        switch the firewall off for the connection NAME (exclset 0)\n"
    L"  on NAME         switch it on again (exclset 1)\n"
    L"  query NAME...   whether the firewall is on for each NAME (one exclprobe run)\n"
    L"  show            the current profiles and every profile's excluded connections\n"
    L"\n"
    L"  --json          one JSON object per command on stdout (UTF-8)\n"
    L"  --exclset PATH, --exclprobe PATH   the programs (default: beside exclctl.exe)\n"
    L"  --              what follows is a name, even if it starts with --\n"
    L"\n"
    L"exit status: 0 done, 2 usage, 3 refused name, 4 set failed, 5 query failed,\n"
    L"6 query server not available, 7 firewall policy not readable\n";

std::wstring OwnFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (cch == 0)
            return std::wstring();
        // A truncated path may lack its NUL (Wine): only a path that fitted is used.
        if (cch < buffer.size())
        {
            std::wstring str(buffer.data(), cch);
            const size_t iSlash = str.find_last_of(L"\\/");
            return iSlash == std::wstring::npos ? std::wstring() : str.substr(0, iSlash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

int Usage(const wchar_t* pszWhy)
{
    const COutput err(STD_ERROR_HANDLE);
    if (pszWhy)
        err.Write(std::wstring(L"exclctl: ") + pszWhy + L"\n");
    err.Write(kUsage);
    return kExitUsage;
}

size_t ArgumentCountFor(const std::wstring& strCommand, size_t cNames, bool* pfKnown)
{
    *pfKnown = true;
    if (strCommand == L"off" || strCommand == L"on")
        return 1;
    if (strCommand == L"query")
        return cNames == 0 ? 1 : cNames;
    if (strCommand == L"show")
        return 0;
    *pfKnown = false;
    return 0;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    CCommandLine cmd;
    bool fNamesOnly = false;
    bool fCommandSeen = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring strArg = argv[i];
        if (!fNamesOnly && strArg == L"--")
        {
            fNamesOnly = true;
        }
        else if (!fNamesOnly && (strArg == L"--help" || strArg == L"-h" || strArg == L"/?"))
        {
            COutput(STD_OUTPUT_HANDLE).Write(kUsage);
            return kExitDone;
        }
        else if (!fNamesOnly && strArg == L"--json")
        {
            cmd.fJson = true;
        }
        else if (!fNamesOnly && (strArg == L"--exclset" || strArg == L"--exclprobe"))
        {
            if (i + 1 >= argc)
                return Usage((strArg + L" needs a path").c_str());
            (strArg == L"--exclset" ? cmd.strExclset : cmd.strExclprobe) = argv[++i];
        }
        else if (!fNamesOnly && strArg.compare(0, 2, L"--") == 0)
        {
            return Usage((L"unknown option " + strArg).c_str());
        }
        else if (!fCommandSeen)
        {
            cmd.strCommand = strArg;
            fCommandSeen = true;
        }
        else
        {
            cmd.names.push_back(strArg);
        }
    }
    if (!fCommandSeen)
        return Usage(L"no command");
    bool fKnown = false;
    if (ArgumentCountFor(cmd.strCommand, cmd.names.size(), &fKnown) != cmd.names.size())
        return Usage(fKnown ? (L"wrong number of names for " + cmd.strCommand).c_str()
                            : (L"unknown command " + cmd.strCommand).c_str());
    const std::wstring strFolder = OwnFolder();
    if (cmd.strExclset.empty())
        cmd.strExclset = strFolder + L"\\exclset.exe";
    if (cmd.strExclprobe.empty())
        cmd.strExclprobe = strFolder + L"\\exclprobe.exe";

    if (cmd.strCommand == L"off" || cmd.strCommand == L"on")
        return RunSetCommand(cmd, cmd.strCommand == L"on");
    if (cmd.strCommand == L"query")
        return RunQueryCommand(cmd);
    return RunShowCommand(cmd);
}
