#pragma once
// The viewer's command line:
//
//   dbsview [--log FILE] [--save-to FILE] [--debug-output]
//   dbsview --help
//
//   --log FILE      appends every line to FILE as it arrives
//   --save-to FILE  Ctrl+S writes all lines to FILE, without asking where
//   --debug-output  also shows what programs send to the debugger output

#include <string>

struct CViewerOptions
{
    std::wstring strLogPath;
    std::wstring strSavePath;
    bool fDebugOutput = false;
    bool fHelp = false;

    //! Anything that only the viewer that runs can take.
    bool AsksForMoreThanAWindow() const { return !strLogPath.empty() || !strSavePath.empty() || fDebugOutput; }
};

//! false, with the reason in *pstrError, on anything it does not know.
bool ParseViewerOptions(int argc, const wchar_t* const* argv, CViewerOptions* pOptions, std::wstring* pstrError);

extern const wchar_t kViewerUsage[];
