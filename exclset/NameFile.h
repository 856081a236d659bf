#pragma once
// The connection name file that the host leaves beside the set tool: where it
// is, how its first line is taken, and how that line becomes a name.

#include <windows.h>
#include <oleauto.h>

#include "NameFileProtocol.h"

namespace NameFile
{
constexpr size_t kPathChars = 255; // at most 254 characters and the NUL
constexpr size_t kNameBytes = NameFileProtocol::kNameBufferBytes;

//! What became of the name file's path.
enum class EPath
{
    Built,   //!< szPath holds the name file's path
    None,    //!< the program's path could not be read: there is no file to take,
             //!< the run goes on with the empty name
    TooLong, //!< the program's path, or the name file's path, does not fit the
             //!< buffer: the run must touch nothing
};

//! Puts the path of the name file in the running program's directory into
//! szPath. Unless the result is EPath::Built, szPath is empty.
EPath BuildPath(WCHAR (&szPath)[kPathChars]);

//! The same from a module path that GetModuleFileNameW already put into
//! szPath, returning cchModule: rewritten in place.
EPath PathFromModulePath(DWORD cchModule, WCHAR (&szPath)[kPathChars]);

//! Reads the first line (LF kept, CR LF read as LF) of the file at pszPath
//! (a path that BuildPath built) into szName and deletes the file. A file that cannot be opened for reading and writing stays and
//! leaves szName empty.
void Consume(LPCWSTR pszPath, char (&szName)[kNameBytes]);

//! The bytes up to the first zero byte, decoded with the ANSI code page.
HRESULT ToBstr(const char (&szName)[kNameBytes], BSTR* pbstrName);
} // namespace NameFile
