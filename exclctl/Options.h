#pragma once
// exclctl's options, one row each: the parser takes them from this table and
// the help text lists them from it, so that an option cannot be taken without
// being in the help, nor the other way round. A new option is a row here and
// the member of CCommand it fills.

#include <windows.h>

#include <string>

#include "CommandLine.h"

enum class EOptionPlace
{
    BeforeCommand, //!< between exclctl and the command word
    AfterCommand,  //!< right after the command word, in place of its names
    Qualifier,     //!< after the command word, narrowing what it does (its names, if any, beside it)
};

struct COptionRow
{
    const wchar_t* pszWord;        //!< matched in any case
    const wchar_t* pszValue;       //!< its value, for the help text ("PATH"); nullptr: a switch
    const wchar_t* pszValueNeeded; //!< "a path": what a usage error says is missing
    DWORD dwForCommands;           //!< the ECommandFlags a command must carry; 0: every command
    EOptionPlace place;
    const wchar_t* pszMeaning;     //!< one line, for the help text
    bool CCommand::*pfSwitch;      //!< a switch's member
    std::wstring CCommand::*pstrValue; //!< a value's member
    //! The value's fault beyond being empty, as a usage error's reason; ""
    //! when there is none. nullptr: any value will do.
    std::wstring (*pfnValueFault)(const std::wstring& strValue);

    bool IsGiven(const CCommand& cmd) const { return pfSwitch ? cmd.*pfSwitch : !(cmd.*pstrValue).empty(); }
};

struct COptionRows
{
    const COptionRow* pBegin;
    const COptionRow* pEnd;
    const COptionRow* begin() const { return pBegin; }
    const COptionRow* end() const { return pEnd; }
};

//! Every option, in the order the help text lists them.
COptionRows OptionRows();

//! "--adapter {GUID}", "--json": as the help text and a usage error write it.
std::wstring OptionForm(const COptionRow& row);

//! "" when strGuid is an interface GUID as the platform writes one,
//! {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (any case); else why not.
std::wstring AdapterGuidFault(const std::wstring& strGuid);
