#pragma once
// Pieces of the rendering that Render (StandinState.h) is made of, for the
// DLL's log lines and the tool: pure ASCII, so a test compares exact text.

#include <windows.h>

#include <string>

#include "StandinState.h"

namespace Standin
{
//! Double-quoted; \\ \" \n \r \t \0 escaped, any other UTF-16 unit outside
//! printable ASCII as \uXXXX (upper-case hex), unpaired surrogates included.
std::wstring RenderString(const std::wstring& str);

//! A string entry as RenderString, a VT_I4 entry as i4:<decimal>.
std::wstring RenderEntry(const CEntry& entry);

//! 0x%08X, e.g. 0x80004005.
std::wstring RenderHr(HRESULT hr);

//! <vt=0x%04X>, for a value that is no list.
std::wstring RenderVarType(VARTYPE vt);
} // namespace Standin
