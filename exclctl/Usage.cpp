#include "Usage.h"

#include "CommandLine.h"
#include "CommandTable.h"
#include "ExitStatus.h"
#include "Options.h"

namespace
{
std::wstring Padded(const std::wstring& str, size_t cchColumn)
{
    return str.size() < cchColumn ? str + std::wstring(cchColumn - str.size(), L' ') : str + L" ";
}

// "[--json] [--what-if] [--exclset PATH] [--exclprobe PATH]": the options before the command.
std::wstring OptionsBefore()
{
    std::wstring str;
    for (const auto& option : OptionRows())
    {
        if (option.place == EOptionPlace::BeforeCommand)
            str += L"[" + OptionForm(option) + L"] ";
    }
    return str;
}

const size_t kColumn = 22;

// "off NAME", then "off --adapter {GUID}" for each option that stands for its names.
std::wstring CommandLines(const CCommandRow& row)
{
    std::wstring str =
        L"  " + Padded(std::wstring(row.pszWord) + (*row.pszNames ? L" " : L"") + row.pszNames, kColumn) +
        row.pszMeaning + L"\n";
    for (const auto& option : OptionRows())
    {
        if (option.place == EOptionPlace::AfterCommand && option.dwForCommands != 0 && row.Takes(option.dwForCommands))
            str += L"  " + Padded(std::wstring(row.pszWord) + L" " + OptionForm(option), kColumn) +
                   L"the same, for the adapter's connection (" + option.pszWord + L" below)\n";
        if (option.place == EOptionPlace::Qualifier && row.Takes(option.dwForCommands))
            str += L"  " + Padded(std::wstring(row.pszWord) + L" " + OptionForm(option), kColumn) +
                   L"the same, narrowed (" + option.pszWord + L" below)\n";
    }
    return str;
}
} // namespace

std::wstring UsageText()
{
    std::wstring str = L"usage: exclctl " + OptionsBefore() + L"COMMAND [--] [NAME...]\n\n";
    for (const auto& row : CommandRows())
        str += CommandLines(row);
    str += L"\n";
    for (const auto& option : OptionRows())
    {
        // An option of some commands says which.
        const wchar_t* pszPlace = option.place == EOptionPlace::BeforeCommand ? L"" : L", after the command";
        const std::wstring strFor = option.dwForCommands == 0
                                        ? std::wstring()
                                        : L"for " + CommandsTaking(option.dwForCommands) + pszPlace + L": ";
        str += L"  " + Padded(OptionForm(option), kColumn) + strFor + option.pszMeaning + L"\n";
    }
    str += L"  " + Padded(L"--", kColumn) + L"what follows is a name, even if it starts with -\n"
           L"  /?, -?, -h, --help, help   this text\n"
           L"\n"
           L"Commands and options in any case; options before the command, but for those that follow it (in place\n"
           L"of its names, or narrowing it); names after it (exactly as written).\n"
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
