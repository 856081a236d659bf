#pragma once
// "connect name.dat" as the set tool reads it: the name's bytes and nothing
// else, put in place whole so that no run ever reads half a file.

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
namespace NameFileWriter
{
std::wstring PathIn(const std::wstring& strFolder);

//! Writes strBytes to a temporary file in strFolder, flushes it and moves it
//! over the name file. S_OK, or the Win32 failure (*pdwWin32Error); on failure
//! no temporary file is left.
HRESULT Write(const std::wstring& strFolder, const std::string& strBytes, DWORD* pdwWin32Error);
} // namespace NameFileWriter
} // namespace ExclHostImpl
