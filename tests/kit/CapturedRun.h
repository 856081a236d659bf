#pragma once
// A program run to its end with its standard output and error in one file,
// for tests that read what it printed.

#include <windows.h>

#include <string>

struct CCapturedRun
{
    //! The exit code, or kNoExit when it did not start or end in time (then ended).
    DWORD dwExit;
    //! What it wrote, as bytes.
    std::string strOutput;
};

//! Runs strImage with strCommandLine (its name first) in strDir, the output
//! to strOutputFile, and waits at most dwTimeoutMs.
CCapturedRun RunCaptured(const std::wstring& strImage, const std::wstring& strCommandLine, const std::wstring& strDir,
                         const std::wstring& strOutputFile, DWORD dwTimeoutMs);
