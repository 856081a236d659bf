// The host DLL as a shipped file, beside what it shares with the programs
// (PeFileTest).

#include <windows.h>

#include <gtest/gtest.h>

#include "TestPaths.h"

namespace
{
const CTestPath kExclhostDllPath{L"exclhost.dll"};

// A DLL's manifest (resource 2) would only bind it to assemblies, which it
// needs none of; the documents say that only the programs carry one.
TEST(PeDllTest, DllHasNoManifest)
{
    HMODULE hModule = ::LoadLibraryExW(kExclhostDllPath, nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(hModule, nullptr) << "error " << ::GetLastError();
    const bool fManifest = ::FindResourceW(hModule, MAKEINTRESOURCEW(1), RT_MANIFEST) ||
                           ::FindResourceW(hModule, MAKEINTRESOURCEW(2), RT_MANIFEST);
    ::FreeLibrary(hModule);
    EXPECT_FALSE(fManifest);
}
} // namespace
