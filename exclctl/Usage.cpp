#include "Usage.h"

#include "CommandLine.h"
#include "ExitStatus.h"

namespace
{
std::wstring Padded(const std::wstring& str, size_t cchColumn)
{
    return str.size() < cchColumn ? str + std::wstring(cchColumn - str.size(), L' ') : str + L" ";
}
} // namespace

std::wstring UsageText()
{
    std::wstring str =
        L"usage: exclctl [--json] [--what-if] [--exclset PATH] [--exclprobe PATH] COMMAND [--] [NAME...]\n\n";
    for (const auto& entry : CommandRows())
    {
        const std::wstring strForm = std::wstring(entry.pszWord) + (*entry.pszNames ? L" " : L"") + entry.pszNames;
        str += L"  " + Padded(strForm, 16) + entry.pszMeaning + L"\n";
    }
    str += L"\n"
           L"  --json          one JSON object on stdout (UTF-8), for every run, failures included\n"
           L"  --what-if       off and on: what would change in each current profile; nothing is written\n"
           L"  --exclset PATH, --exclprobe PATH   the programs (default: beside exclctl.exe)\n"
           L"  --              what follows is a name, even if it starts with -\n"
           L"  /?, -?, -h, --help, help   this text\n"
           L"\n"
           L"Commands and options in any case, options before the command, names after it (exactly as written).\n"
           L"Text to a console is UTF-16; to a file or pipe UTF-8 with CR LF line ends (--json too).\n"
           L"\n"
           L"exit status:\n";
    for (const auto& row : kExitStatuses)
        str += L"  " + Padded(std::to_wstring(static_cast<int>(row.status)), 4) + row.pszMeaning + L"\n";
    return str;
}

std::wstring UsageHint()
{
    return L"exclctl /? lists the commands and options\n";
}
