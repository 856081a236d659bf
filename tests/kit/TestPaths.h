#pragma once
// Where the tests find what they start. Nothing here is compiled in from the
// build machine: every program sits in one folder, the test programs' own
// (build/bin in the tree, bin\ in the test bundle), or in the folder named by
// EXCLFW_TEST_BIN; the scratch root is EXCLFW_TEST_SCRATCH, else scratch\ in
// that folder. Each path is worked out once, when the program starts.

#include <windows.h>

#include <string>

//! A full path that stands wherever a path string did: it is a std::wstring
//! and converts to const wchar_t* for the platform's calls.
class CTestPath : public std::wstring
{
public:
    //! pszFileName in the programs' folder; null: the scratch root.
    explicit CTestPath(const wchar_t* pszFileName);

    operator const wchar_t*() const { return c_str(); }
};

//! The folder of every program the tests start (no trailing backslash).
const std::wstring& TestProgramFolder();

// Inline, so that a constant of another file that is built from one of these
// is initialised after it (they are defined before it in every file).
inline const CTestPath kExclsetPath{L"exclset.exe"};
inline const CTestPath kExclprobePath{L"exclprobe.exe"};
inline const CTestPath kFwstatePath{L"fwstate.exe"};
inline const CTestPath kStandinDllPath{L"fwstandin.dll"};
//! Tests make their own subfolders here (CScratchDir).
inline const CTestPath kScratchRoot{nullptr};
