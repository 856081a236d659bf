#pragma once
// exclctl's command line, parsed into a value before anything runs: a usage
// error or a request for help is decided here, and nothing else is started.

#include <string>
#include <vector>

enum class ECommand
{
    None, // a usage error that names no known command
    Help,
    Off,
    On,
    Query,
    Show,
    Connections,
    Reconcile,
};

struct CCommandSpec
{
    ECommand command;
    const wchar_t* pszWord;     //!< as the help text spells it; matched in any case
    const wchar_t* pszNames;    //!< what follows it, for the help text
    const wchar_t* pszMeaning;  //!< one line, for the help text
    size_t cMinNames;
    size_t cMaxNames;
};

//! The commands a user can give, in the order the help text lists them.
extern const CCommandSpec kCommands[6];

//! The spelling of a command ("help" for Help, "" for None).
const wchar_t* CommandWord(ECommand command);

struct CCommand
{
    ECommand command = ECommand::None;
    std::vector<std::wstring> names;    //!< exactly as given
    std::wstring strExclset;            //!< as given; empty: beside exclctl.exe
    std::wstring strExclprobe;
    bool fJson = false;                 //!< also set when the same line holds a usage error
    bool fWhatIf = false;               //!< off, on and reconcile: say what would change, change nothing
    std::wstring strAdapter;            //!< off and on: "--adapter {GUID}" instead of a name
    std::wstring strUsageError;         //!< not empty: nothing runs, exit status 2

    bool IsUsageError() const { return !strUsageError.empty(); }
};

//! args: the arguments after the program's name. Options come before the
//! command, names after it; after "--" every argument is a name. The first
//! fault or help form decides.
CCommand ParseCommandLine(const std::vector<std::wstring>& args);

//! Case-insensitive (ordinal, as the file system compares names).
bool SameWord(const std::wstring& str, const wchar_t* pszWord);
