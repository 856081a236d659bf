#pragma once
// exclctl's commands, one row each: the row is all that routes a command and
// all that the help text knows of it; the command's file holds its runner,
// its outcome type and its text and JSON renderers. A new command is a row
// in CommandTable.cpp (beside the include of its header) and its file; an
// option of its own is a flag here and a row of the option table.

#include <windows.h>

#include <string>
#include <vector>

class CJsonObject;
struct CCommand;
struct CFailure;
struct COutcome;
struct CResult;

//! What a command takes beyond its names: each option of the option table
//! (Options.h) that is not for every command names the flag a row must carry.
enum ECommandFlags : DWORD
{
    kCommandPlain = 0,
    kTakesWhatIf = 0x1,  //!< --what-if: say what would change, change nothing
    kTakesAdapter = 0x2, //!< --adapter {GUID} after the command, in place of its one name
    kTakesTool = 0x4,    //!< --tool NAME after the command: only what that program made
    kTakesUninstall = 0x8, //!< --uninstall: the product's removal, after which nothing of it may stay
};

struct CCommandRow
{
    const wchar_t* pszWord;     //!< as the help text spells it; matched in any case
    const wchar_t* pszNames;    //!< what follows it, for the help text
    const wchar_t* pszMeaning;  //!< one line, for the help text
    size_t cMinNames;
    size_t cMaxNames;
    DWORD dwFlags;              //!< ECommandFlags
    //! The names' fault, as a usage error's reason, asked before their number
    //! is; "" when there is none. nullptr: the number alone decides.
    std::wstring (*pfnNamesFault)(const std::vector<std::wstring>& names);
    CResult (*pfnRun)(const CCommand& cmd);
    //! Given only the outcome this row's runner made.
    std::wstring (*pfnText)(const COutcome& outcome, const CFailure& failure);
    void (*pfnJson)(const COutcome& outcome, CJsonObject* pJson);

    bool Takes(DWORD dwFlag) const { return (dwFlags & dwFlag) == dwFlag; }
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

//! "off, on and reconcile": the words of the rows that carry dwFlag.
std::wstring CommandsTaking(DWORD dwFlag);

//! The result of the parsed command line (a usage error included).
CResult RunCommand(const CCommand& cmd);
