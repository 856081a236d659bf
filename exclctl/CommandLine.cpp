#include "CommandLine.h"

#include <windows.h>

#include "Escaping.h"

bool SameWord(const std::wstring& str, const wchar_t* pszWord)
{
    return ::CompareStringOrdinal(str.c_str(), static_cast<int>(str.size()), pszWord, -1, TRUE) == CSTR_EQUAL;
}

namespace
{
const CCommandRow* FindCommand(const std::wstring& strWord)
{
    for (const auto& entry : CommandRows())
    {
        if (SameWord(strWord, entry.pszWord))
            return &entry;
    }
    return nullptr;
}

// "off, on and reconcile": the words of the rows that take an option.
std::wstring CommandsTaking(bool CCommandRow::*pfTakes)
{
    std::vector<const wchar_t*> words;
    for (const auto& entry : CommandRows())
    {
        if (entry.*pfTakes)
            words.push_back(entry.pszWord);
    }
    std::wstring str;
    for (size_t i = 0; i < words.size(); ++i)
        str += (i == 0 ? L"" : i + 1 == words.size() ? L" and " : L", ") + std::wstring(words[i]);
    return str;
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
            CheckNames();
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
        else if (SameWord(strArg, L"--json"))
        {
            TakeOption(strArg, m_result.fJson);
            m_result.fJson = true;
        }
        else if (SameWord(strArg, L"--what-if"))
        {
            TakeOption(strArg, m_result.fWhatIf);
            m_result.fWhatIf = true;
        }
        else if (SameWord(strArg, L"--adapter") && m_fCommandSeen)
        {
            TakeAdapter(strArg);
        }
        else if (SameWord(strArg, L"--exclset"))
        {
            TakePathOption(strArg, &m_result.strExclset);
        }
        else if (SameWord(strArg, L"--exclprobe"))
        {
            TakePathOption(strArg, &m_result.strExclprobe);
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
            m_pSpec = FindCommand(strArg);
            if (m_pSpec)
                m_result.pCommand = m_pSpec;
            else
                Fail(L"unknown command " + Quoted(strArg));
        }
        else
        {
            m_result.names.push_back(strArg);
        }
    }

    void TakeOption(const std::wstring& strArg, bool fAlreadyGiven)
    {
        if (m_fCommandSeen)
            Fail(L"option " + Quoted(strArg) + L" after the command: options come before it");
        else if (fAlreadyGiven)
            Fail(L"option " + Quoted(strArg) + L" given twice");
    }

    // The one option after the command: it stands for the name.
    void TakeAdapter(const std::wstring& strArg)
    {
        if (m_i + 1 >= m_args.size() || m_args[m_i + 1].empty())
            Fail(L"option " + Quoted(strArg) + L" needs an adapter GUID");
        else if (!m_result.strAdapter.empty())
            Fail(L"option " + Quoted(strArg) + L" given twice");
        else
            m_result.strAdapter = m_args[++m_i];
    }

    void TakePathOption(const std::wstring& strArg, std::wstring* pstrPath)
    {
        if (m_i + 1 >= m_args.size() || m_args[m_i + 1].empty())
        {
            Fail(L"option " + Quoted(strArg) + L" needs a path");
            return;
        }
        TakeOption(strArg, !pstrPath->empty());
        *pstrPath = m_args[++m_i];
    }

    void CheckNames()
    {
        if (!m_pSpec)
        {
            Fail(L"no command");
            return;
        }
        if (m_result.fWhatIf && !m_pSpec->fTakesWhatIf)
        {
            Fail(L"option \"--what-if\" is for " + CommandsTaking(&CCommandRow::fTakesWhatIf) + L", not for " +
                 m_pSpec->pszWord);
            return;
        }
        if (!m_result.strAdapter.empty() && !m_pSpec->fTakesAdapter)
        {
            Fail(L"option \"--adapter\" is for " + CommandsTaking(&CCommandRow::fTakesAdapter) + L", not for " +
                 m_pSpec->pszWord);
            return;
        }
        const size_t cNames = m_result.names.size();
        if (!m_result.strAdapter.empty() && cNames != 0)
            Fail(L"a name and \"--adapter\" given: one of them says which connection");
        else if (!m_result.strAdapter.empty())
            return;
        else if (cNames < m_pSpec->cMinNames || cNames > m_pSpec->cMaxNames)
            Fail(std::wstring(L"wrong number of names for ") + m_pSpec->pszWord + L": " + std::to_wstring(cNames) +
                 L" given");
        else if (m_pSpec->pfnNamesFault)
            Fail(m_pSpec->pfnNamesFault(m_result.names));
    }

    const std::vector<std::wstring>& m_args;
    size_t m_i = 0;
    CCommand m_result;
    const CCommandRow* m_pSpec = nullptr;
    bool m_fCommandSeen = false;
    bool m_fNamesOnly = false;
    bool m_fHelp = false;
};
} // namespace

CCommand ParseCommandLine(const std::vector<std::wstring>& args)
{
    return CParser(args).Parse();
}
