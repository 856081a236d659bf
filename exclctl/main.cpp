// exclctl: the firewall exclusion tools from a command line, through exclhost.
//
//   exclctl [options] COMMAND [--] [NAME...]    (the commands: CommandTable.cpp; the options: Options.cpp)
//
// The line is parsed into a command first (a usage error runs nothing), the
// command's row runs it into one result value, and that row's renderer makes
// the text or the JSON of it.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Console.h"
#include "Guard.h"
#include "Render.h"

int wmain(int argc, wchar_t** argv)
{
    const CRendered rendered = RunGuarded([argc, argv](bool* pfJson) {
        const std::vector<std::wstring> args = argc > 1 ? std::vector<std::wstring>(argv + 1, argv + argc)
                                                        : std::vector<std::wstring>();
        const CCommand cmd = ParseCommandLine(args);
        *pfJson = cmd.fJson;
        const CResult result = RunCommand(cmd);
        return cmd.fJson ? RenderJson(result) : RenderText(result);
    });
    COutput(STD_OUTPUT_HANDLE).Write(rendered.strOut);
    COutput(STD_ERROR_HANDLE).Write(rendered.strErr);
    return rendered.status;
}
