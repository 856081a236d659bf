#pragma once
// Where exclctl.exe lies, so that exclset and exclprobe are found beside it.

#include <windows.h>

#include <string>

//! S_OK with the folder (no trailing backslash), or the failure: then there is
//! no folder at all, never a guess such as the current drive's root.
HRESULT OwnFolder(std::wstring* pstrFolder);
