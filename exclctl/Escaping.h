#pragma once
// How exclctl shows what it did not write itself: names, paths, codes.

#include <windows.h>

#include <string>

#include "NameEscaping.h"

//! A name as a JSON string literal that a person can read as well
//! (ENameQuoting::Readable): text and JSON show a name the same way.
inline std::wstring Quoted(const std::wstring& str)
{
    return QuotedName(str, ENameQuoting::Readable);
}

//! A path as Windows writes one: in double quotes, which no path can hold,
//! backslashes as they are. A control character or an unpaired surrogate,
//! which no file name holds unless made so on purpose, is shown as <U+001B>
//! (no file name holds < or > either), so that no path can forge a line.
std::wstring QuotedPath(const std::wstring& strPath);

//! 0xA0040205 (upper-case hex, eight digits).
std::wstring HexCode(HRESULT hr);

//! The library's or the system's sentence for hr ("" when there is none).
std::wstring ErrorText(HRESULT hr);

//! "the code's sentence (0x...)": the one way a code is shown in text, its
//! hex once (a sentence that only names the code is not said twice).
std::wstring CodeText(HRESULT hr);
