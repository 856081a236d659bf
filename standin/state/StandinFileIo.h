#pragma once
// Whole-file reads and writes for the state and its log.

#include <windows.h>

#include <string>
#include <vector>

namespace Standin
{
//! S_FALSE (and no bytes) when the file does not exist.
HRESULT ReadWholeFile(const std::wstring& strPath, std::vector<BYTE>* pBytes);

//! Replaces the file's contents: the bytes go to a side file that is then moved
//! over the old one, so a reader never sees half a state.
HRESULT WriteWholeFile(const std::wstring& strPath, const std::vector<BYTE>& bytes);

//! Appends at the end, creating the file when it is missing.
HRESULT AppendToFile(const std::wstring& strPath, const std::string& strBytes);
} // namespace Standin
