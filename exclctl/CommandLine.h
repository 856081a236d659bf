#pragma once
// exclctl's command line, parsed into a value before anything runs: a usage
// error or a request for help is decided here, and nothing else is started.

#include <string>
#include <vector>

#include "CommandTable.h"

struct CCommand
{
    const CCommandRow* pCommand = nullptr; //!< nullptr: a usage error that names no known command
    std::vector<std::wstring> names;    //!< exactly as given
    std::wstring strExclset;            //!< as given; empty: beside exclctl.exe
    std::wstring strExclprobe;
    bool fJson = false;                 //!< also set when the same line holds a usage error
    bool fWhatIf = false;               //!< say what would change, change nothing (where the row takes it)
    std::wstring strAdapter;            //!< "--adapter {GUID}" instead of a name (where the row takes it)
    std::wstring strTool;               //!< "--tool NAME": only the records that program made (where the row takes it)
    bool fUninstall = false;            //!< the product's removal: its record's folder goes too (where the row takes it)
    std::wstring strUsageError;         //!< not empty: nothing runs, exit status 2

    bool IsUsageError() const { return !strUsageError.empty(); }
};

//! args: the arguments after the program's name. Options come before the
//! command, names after it; after "--" every argument is a name. The first
//! fault or help form decides.
CCommand ParseCommandLine(const std::vector<std::wstring>& args);

//! Case-insensitive (ordinal, as the file system compares names).
bool SameWord(const std::wstring& str, const wchar_t* pszWord);
