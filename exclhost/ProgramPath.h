#pragma once
// Full paths of the programs the library starts, and of their folders.

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
namespace ProgramPath
{
//! The full path of pszPath (GetFullPathNameW). S_OK, or the Win32 failure.
HRESULT Full(LPCWSTR pszPath, std::wstring* pstrFull);

//! The folder of a full path, without the trailing backslash ("C:\" stays "C:\").
std::wstring FolderOf(const std::wstring& strFullPath);

//! One spelling per folder or file: long names, upper case (invariant), no
//! trailing backslash, no "\\?\" in front. Two paths of one folder or one file
//! give the same text.
std::wstring Canonical(const std::wstring& strFolder);
} // namespace ProgramPath
} // namespace ExclHostImpl
