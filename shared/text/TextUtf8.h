#pragma once
// The one conversion between the programs' UTF-16 and the UTF-8 of what they
// write for other programs to read (pipes, logs, files).

#include <string>

//! UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD rather than failing
//! the text.
std::string Utf8(const std::wstring& str);

//! UTF-8 to UTF-16; a byte that is no part of a valid sequence becomes U+FFFD.
std::wstring FromUtf8(const char* pch, size_t cb);

inline std::wstring FromUtf8(const std::string& str)
{
    return FromUtf8(str.data(), str.size());
}
