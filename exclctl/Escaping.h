#pragma once
// How exclctl shows what it did not write itself: names, paths, codes.

#include <windows.h>

#include <string>

//! A JSON string literal that a person can read as well: \\ \" \n \r \t,
//! every other control character (C0, DEL, C1) and every unpaired UTF-16
//! surrogate as \uXXXX, everything else as it is. Text and JSON show a name
//! the same way, so that no name can forge a line or hide what it holds.
std::wstring Quoted(const std::wstring& str);

//! 0xA0040205 (upper-case hex, eight digits).
std::wstring HexCode(HRESULT hr);

//! The library's or the system's sentence for hr ("" when there is none).
std::wstring ErrorText(HRESULT hr);
