#pragma once
// The stand-in firewall as the bench sets it up: a state file of the bench's
// own, handed to every policy object of the driver and of its children.

#include <windows.h>

#include <string>
#include <vector>

namespace BenchStandin
{
//! A folder of the bench's own under the build tree, created when missing.
std::wstring ScratchDir(LPCWSTR pszName);

//! A state with this mask and, in every profile of the mask, these names
//! (an array even when there are none); the other profiles VT_EMPTY. No faults.
HRESULT WriteState(const std::wstring& strPath, long lMask, const std::vector<std::wstring>& names);

//! Points the stand-in of this process and of every child started from now on
//! at strPath; fMemory keeps each process's state in memory after one load.
void UseState(const std::wstring& strPath, bool fMemory);

//! cNames distinct names "<pszStem> <n>", none equal to any name the bench queries.
std::vector<std::wstring> Names(LPCWSTR pszStem, size_t cNames);
} // namespace BenchStandin
