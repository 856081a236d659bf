#pragma once
// How a system message becomes one line of ExclHostFormatError's text.

#include <string>

namespace ExclHostImpl
{
//! pszText's cchText characters on one line: each run of line ends and blanks
//! (some messages have several lines) becomes one blank, none at either end.
std::wstring OneLineText(const wchar_t* pszText, size_t cchText);
} // namespace ExclHostImpl
