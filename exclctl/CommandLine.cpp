#include "CommandLine.h"

#include <windows.h>

#include "Escaping.h"
#include "Options.h"

bool SameWord(const std::wstring& str, const wchar_t* pszWord)
{
    return ::CompareStringOrdinal(str.c_str(), static_cast<int>(str.size()), pszWord, -1, TRUE) == CSTR_EQUAL;
}

namespace
{
const CCommandRow* FindCommand(const std::wstring& strWord)
{
    for (const auto& row : CommandRows())
    {
        if (SameWord(strWord, row.pszWord))
            return &row;
    }
    return nullptr;
}

const COptionRow* FindOption(const std::wstring& strWord)
{
    for (const auto& row : OptionRows())
    {
        if (SameWord(strWord, row.pszWord))
            return &row;
    }
    return nullptr;
}

// "exclctl off --adapter {GUID}": where an option after the command stands.
std::wstring PlacedExample(const COptionRow& option)
{
    for (const auto& row : CommandRows())
    {
        if (row.Takes(option.dwForCommands))
            return L"exclctl " + std::wstring(row.pszWord) + L" " + OptionForm(option);
    }
    return OptionForm(option);
}

bool IsHelpForm(const std::wstring& strArg)
{
    return SameWord(strArg, L"/?") || SameWord(strArg, L"-?") || SameWord(strArg, L"-h") ||
           SameWord(strArg, L"--help");
}

// Walks the whole line even after its first fault, so that a --json anywhere
// still gets its answer as JSON.
class CParser
{
public:
    explicit CParser(const std::vector<std::wstring>& args) : m_args(args) {}

    CCommand Parse()
    {
        for (m_i = 0; m_i < m_args.size(); ++m_i)
            Take(m_args[m_i]);
        if (m_fHelp)
        {
            m_result.pCommand = &kHelpCommand;
            m_result.names.clear();
        }
        else if (!m_result.IsUsageError())
        {
            CheckCommand();
        }
        return m_result;
    }

private:
    bool Decided() const { return m_fHelp || m_result.IsUsageError(); }

    void Fail(const std::wstring& strWhy)
    {
        if (!Decided())
            m_result.strUsageError = strWhy;
    }

    void Take(const std::wstring& strArg)
    {
        if (m_fNamesOnly)
        {
            m_result.names.push_back(strArg);
            return;
        }
        const COptionRow* pOption = FindOption(strArg);
        if (strArg == L"--")
        {
            if (!m_fCommandSeen)
                Fail(L"\"--\" comes after the command");
            m_fNamesOnly = true;
        }
        else if (IsHelpForm(strArg))
        {
            if (!Decided())
                m_fHelp = true;
        }
        else if (pOption)
        {
            TakeOption(strArg, *pOption);
        }
        else if (!strArg.empty() && strArg[0] == L'-')
        {
            Fail(L"unknown option " + Quoted(strArg) +
                 (m_fCommandSeen ? L" (a name that starts with \"-\" follows \"--\")" : L""));
        }
        else if (!m_fCommandSeen && SameWord(strArg, L"help"))
        {
            // As a command word only: after a command, "help" is a name.
            m_fCommandSeen = true;
            if (!Decided())
                m_fHelp = true;
        }
        else if (!m_fCommandSeen)
        {
            m_fCommandSeen = true;
            m_pRow = FindCommand(strArg);
            if (m_pRow)
                m_result.pCommand = m_pRow;
            else
                Fail(L"unknown command " + Quoted(strArg));
        }
        else
        {
            m_result.names.push_back(strArg);
        }
    }

    void TakeOption(const std::wstring& strArg, const COptionRow& option)
    {
        const bool fGiven = option.IsGiven(m_result);
        std::wstring strValue;
        if (option.pstrValue)
        {
            if (m_i + 1 >= m_args.size() || m_args[m_i + 1].empty())
            {
                Fail(L"option " + Quoted(strArg) + L" needs " + option.pszValueNeeded);
                return;
            }
            strValue = m_args[++m_i];
        }
        if (option.place == EOptionPlace::BeforeCommand && m_fCommandSeen)
            Fail(L"option " + Quoted(strArg) + L" after the command: options come before it");
        else if (option.place == EOptionPlace::Qualifier && !m_fCommandSeen)
            Fail(L"option " + Quoted(strArg) + L" follows the command: " + PlacedExample(option));
        else if (option.place == EOptionPlace::AfterCommand && !m_fCommandSeen)
            Fail(L"option " + Quoted(strArg) + L" follows the command, in place of the name: " +
                 PlacedExample(option));
        else if (fGiven)
            Fail(L"option " + Quoted(strArg) + L" given twice");
        else if (option.pfnValueFault && !option.pfnValueFault(strValue).empty())
            Fail(L"option " + Quoted(strArg) + L": " + option.pfnValueFault(strValue));
        if (option.pfSwitch)
            m_result.*option.pfSwitch = true;
        else
            m_result.*option.pstrValue = strValue;
    }

    // The options given are for this command, and so are the names.
    void CheckCommand()
    {
        if (!m_pRow)
        {
            Fail(L"no command");
            return;
        }
        bool fNamesGivenByOption = false;
        for (const auto& option : OptionRows())
        {
            if (!option.IsGiven(m_result))
                continue;
            if (!m_pRow->Takes(option.dwForCommands))
            {
                Fail(L"option " + Quoted(option.pszWord) + L" is for " + CommandsTaking(option.dwForCommands) +
                     L", not for " + m_pRow->pszWord);
                return;
            }
            if (option.place == EOptionPlace::AfterCommand && !m_result.names.empty())
            {
                Fail(L"a name and " + Quoted(option.pszWord) + L" given: one of them says which connection");
                return;
            }
            fNamesGivenByOption = fNamesGivenByOption || option.place == EOptionPlace::AfterCommand;
        }
        if (fNamesGivenByOption)
            return;
        const size_t cNames = m_result.names.size();
        const std::wstring strFault = m_pRow->pfnNamesFault ? m_pRow->pfnNamesFault(m_result.names) : L"";
        if (!strFault.empty())
            Fail(strFault);
        else if (cNames < m_pRow->cMinNames || cNames > m_pRow->cMaxNames)
            Fail(std::wstring(L"wrong number of names for ") + m_pRow->pszWord + L": " + std::to_wstring(cNames) +
                 L" given");
    }

    const std::vector<std::wstring>& m_args;
    size_t m_i = 0;
    CCommand m_result;
    const CCommandRow* m_pRow = nullptr;
    bool m_fCommandSeen = false;
    bool m_fNamesOnly = false;
    bool m_fHelp = false;
};
} // namespace

CCommand ParseCommandLine(const std::vector<std::wstring>& args)
{
    return CParser(args).Parse();
}
