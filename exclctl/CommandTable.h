#pragma once
// exclctl's commands, one row each: the row is all that routes a command;
// the command's file holds its runner and its text and JSON rendering.

#include <string>
#include <vector>

struct CCommand;
struct CResult;

struct CCommandRow
{
    const wchar_t* pszWord;     //!< as the help text spells it; matched in any case
    const wchar_t* pszNames;    //!< what follows it, for the help text
    const wchar_t* pszMeaning;  //!< one line, for the help text
    size_t cMinNames;
    size_t cMaxNames;
    bool fTakesWhatIf;          //!< --what-if is an option of this command
    bool fTakesAdapter;         //!< --adapter {GUID} may stand for its one name
    //! The names' fault beyond their number, as a usage error's reason; ""
    //! when there is none. nullptr: any names will do.
    std::wstring (*pfnNamesFault)(const std::vector<std::wstring>& names);
    CResult (*pfnRun)(const CCommand& cmd);
};

struct CCommandRows
{
    const CCommandRow* pBegin;
    const CCommandRow* pEnd;
    const CCommandRow* begin() const { return pBegin; }
    const CCommandRow* end() const { return pEnd; }
};

//! The commands a user can give, in the order the help text lists them.
CCommandRows CommandRows();

//! Help, which the help forms give as well as the word: not listed.
extern const CCommandRow kHelpCommand;

//! The result of the parsed command line (a usage error included).
CResult RunCommand(const CCommand& cmd);
