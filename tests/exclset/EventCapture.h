#pragma once
// The set tool's events as Wine shows them: its ReportEventW is a stub that
// prints the event id on the advapi channel (a fixme) and each insertion
// string on the eventlog channel. Wine writes a process's debug channels to
// the Unix standard error it inherited, whatever its Windows handles are: the
// test program runs with that in a file (WithWineStderr.sh, which names it in
// EXCLFW_TEST_WINE_STDERR), and a run started here with those channels on
// adds its events there.

#include <windows.h>

#include <string>
#include <vector>

#include "ExclsetRun.h"

struct CReportedEvent
{
    DWORD dwEventId = 0;
    std::vector<std::wstring> strings;
};

struct CEventRun
{
    DWORD dwExit = kNoExit;
    std::vector<CReportedEvent> events;
    std::string strOutput; //!< everything the run printed, for a failure's message
};

//! The file of this process's Unix standard error; empty when it was not
//! started so.
std::wstring WineStderrPath();

//! Writes strNameBytes as the name file, starts the copy with strCommandLine
//! as its whole command line and reads back the events it reported.
CEventRun RunShowingEvents(CExclsetRun& run, const std::string& strNameBytes, const std::wstring& strCommandLine);

//! The insertion strings' places (the message file's layout).
namespace EventString
{
constexpr size_t kName = 0;
constexpr size_t kRequest = 1;
constexpr size_t kDomain = 2;
constexpr size_t kPrivate = 3;
constexpr size_t kPublic = 4;
constexpr size_t kAccount = 5;
constexpr size_t kStartedBy = 6;
constexpr size_t kExitStatus = 7;
constexpr size_t kResult = 8;
constexpr size_t kDetail = 9;
constexpr size_t kCount = 10;
} // namespace EventString
