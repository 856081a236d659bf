#pragma once
// The one text form of lists and values, for the DLL's log lines, the tool,
// the fakes' call logs and the tests: pure ASCII, so a test compares exact
// text.

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "StandinList.h"

namespace Standin
{
//! [lb=0 "A" "B\n" i4:7], or empty for VT_EMPTY; an entry of another type
//! shows as <vt=0x....>.
std::wstring Render(const CList& list);

//! Any value given as a list: Render's form for what ReadListVariant
//! (ListVariant.h) reads, and otherwise <vt=0x....>, with " null" or
//! " dims=N" for an array that cannot be shown. By-reference values are
//! never followed.
std::wstring RenderVariant(const VARIANT& var);

//! The name quoting's pure-ASCII form (ENameQuoting::Ascii, NameEscaping.h):
//! double-quoted; \\ \" \n \r \t \0 escaped, any other UTF-16 unit outside
//! printable ASCII as \uXXXX (upper-case hex), unpaired surrogates included.
std::wstring RenderString(const std::wstring& str);

//! A string entry as RenderString, a VT_I4 entry as i4:<decimal>.
std::wstring RenderEntry(const CEntry& entry);

//! 0x%08X, e.g. 0x80004005.
std::wstring RenderHr(HRESULT hr);

//! <vt=0x%04X>, for a value that is no list.
std::wstring RenderVarType(VARTYPE vt);
} // namespace Standin
