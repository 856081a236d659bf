#pragma once
// One test program of the bundle run to its end, bounded, its output kept in
// a file and counted from GoogleTest's own summary lines.

#include <windows.h>

#include <string>
#include <vector>

struct CGtestCounts
{
    unsigned cPassed = 0;
    unsigned cFailed = 0;
    unsigned cSkipped = 0;
    //! Each failed test with the output it printed between its RUN and FAILED
    //! lines; a program that ended without its summary is one failure here.
    std::vector<std::string> failures;
    //! Each skipped test and the reason it gave, one line each:
    //! "<program>: <test>: <reason>".
    std::vector<std::string> skips;
};

//! Counts a program's whole output. fExitCode is the process's exit code;
//! a non-zero code with no failing test counted is a failure of its own.
CGtestCounts CountGtestOutput(const std::string& strProgram, const std::string& strOutput, DWORD dwExitCode);

//! Runs strImage with strArguments in strDir, output to strLogPath, and waits
//! at most dwTimeoutMs (then ends it). Returns the exit code, or a failure
//! HRESULT when it could not start or did not finish.
HRESULT RunTestProgram(const std::wstring& strImage, const std::wstring& strArguments, const std::wstring& strDir,
                       const std::wstring& strLogPath, DWORD dwTimeoutMs, DWORD* pdwExitCode);
