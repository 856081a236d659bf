#pragma once
// The connection name file that the host leaves beside the set tool: where it
// is, how its first line is taken, and how that line becomes a name.

#include <windows.h>
#include <oleauto.h>

namespace NameFile
{
constexpr size_t kPathChars = 255; // at most 254 characters and the NUL
constexpr size_t kNameBytes = 255; // at most 254 bytes and the zero byte

//! Fills szPath with the name file's path, in the directory of the running
//! program. An unreadable module path leaves it empty (no file is touched).
//! false when the path, or the name file's path, does not fit: the caller must
//! then touch nothing.
bool BuildPath(WCHAR (&szPath)[kPathChars]);

//! Reads the first line (LF kept, CR LF read as LF) into szName and deletes
//! the file. A file that cannot be opened for reading and writing stays and
//! leaves szName empty.
void Consume(LPCWSTR pszPath, char (&szName)[kNameBytes]);

//! The bytes up to the first zero byte, decoded with the ANSI code page.
HRESULT ToBstr(const char (&szName)[kNameBytes], BSTR* pbstrName);
} // namespace NameFile
