#pragma once
// The viewer's command line:
//
//   dbsview [--log FILE] [--save-to FILE]
//
//   --log FILE      appends every line to FILE as it arrives
//   --save-to FILE  Ctrl+S writes all lines to FILE, without asking where

#include <string>

struct SViewerOptions
{
    std::wstring strLogPath;
    std::wstring strSavePath;
};

//! false, with the reason in *pstrError, on anything it does not know.
bool ParseViewerOptions(int argc, const wchar_t* const* argv, SViewerOptions* pOptions, std::wstring* pstrError);

extern const wchar_t kViewerUsage[];
