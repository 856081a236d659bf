#include "Options.h"

#include "CommandTable.h"
#include "Escaping.h"

namespace
{
bool IsHexDigit(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F');
}

const COptionRow kOptions[] = {
    {L"--json", nullptr, nullptr, 0, EOptionPlace::BeforeCommand,
     L"one JSON object on stdout (UTF-8), for every run, failures included", &CCommand::fJson, nullptr, nullptr},
    {L"--what-if", nullptr, nullptr, kTakesWhatIf, EOptionPlace::BeforeCommand,
     L"say what would change (in each current profile, for each record); nothing is written", &CCommand::fWhatIf,
     nullptr, nullptr},
    {L"--exclset", L"PATH", L"a path", 0, EOptionPlace::BeforeCommand, L"the set tool (default: beside exclctl.exe)",
     nullptr, &CCommand::strExclset, nullptr},
    {L"--exclprobe", L"PATH", L"a path", 0, EOptionPlace::BeforeCommand,
     L"the query server (default: beside exclctl.exe)", nullptr, &CCommand::strExclprobe, nullptr},
    {L"--adapter", L"{GUID}", L"an adapter GUID", kTakesAdapter, EOptionPlace::AfterCommand,
     L"in place of NAME, the connection of the adapter with that interface GUID (as connections shows it), by "
     L"the name it has when the set's lock is held",
     nullptr, &CCommand::strAdapter, AdapterGuidFault},
    {L"--tool", L"NAME", L"a program's file name", kTakesTool, EOptionPlace::Qualifier,
     L"only the records that program made (its file name as the record holds it, e.g. host.exe; any case)",
     nullptr, &CCommand::strTool, nullptr},
    {L"--uninstall", nullptr, nullptr, kTakesUninstall, EOptionPlace::BeforeCommand,
     L"the product's removal (its installer runs it): once nothing is left recorded, the record's folder goes too",
     &CCommand::fUninstall, nullptr, nullptr},
};
} // namespace

COptionRows OptionRows()
{
    return COptionRows{std::begin(kOptions), std::end(kOptions)};
}

std::wstring OptionForm(const COptionRow& row)
{
    return std::wstring(row.pszWord) + (row.pszValue ? std::wstring(L" ") + row.pszValue : std::wstring());
}

std::wstring AdapterGuidFault(const std::wstring& strGuid)
{
    static const wchar_t kForm[] = L"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    bool fForm = strGuid.size() == ARRAYSIZE(kForm) - 1;
    for (size_t i = 0; fForm && i < strGuid.size(); ++i)
        fForm = kForm[i] == L'X' ? IsHexDigit(strGuid[i]) : strGuid[i] == kForm[i];
    if (fForm)
        return std::wstring();
    return Quoted(strGuid) + L" is no adapter GUID: it is written in braces, " + kForm +
           L" (as connections shows it)";
}
