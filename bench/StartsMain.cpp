// bench_starts: exclset's whole run as the host sees it, from CreateProcessW
// with the token alone to the process's end, against two programs started the
// same way in the same run: bench_nothing (what Wine charges any process) and
// bench_platform (the platform calls of an exclset run and nothing else). The
// three take turns, the token alternates between "0" and "1" so that every
// run writes the lists, and each run gets a fresh name file. Prints medians
// with their interquartile ranges, and the peak working set of each.
//
//   bench_starts [starts per program]

#include <windows.h>
#include <netfw.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "BenchLists.h"
#include "BenchPaths.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "ChildProcess.h"
#include "NameFileProtocol.h"
#include "Scratch.h"
#include "StandinScratch.h"
#include "TestPaths.h"

namespace
{
constexpr int kWarmUpStarts = 6;
// Not timed: reading the working set while the child runs would disturb its time.
constexpr int kSampledStarts = 20;
constexpr long kMask = NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE;
constexpr size_t kCurrentProfiles = 2;

struct CProgram
{
    LPCWSTR pszLabel;
    std::wstring strImage;
    const char* pszConnection; // written to the name file before each run; null: none
    CSamples milliseconds;
    CSamples peakBytes;
};

bool WriteNameFile(const std::wstring& strPath, const char* pszName)
{
    FILE* pFile = _wfopen(strPath.c_str(), L"wb");
    if (!pFile)
        return false;
    const bool fWritten = fputs(pszName, pFile) >= 0;
    return fclose(pFile) == 0 && fWritten;
}

enum class ERun
{
    WarmUp,  // counted nowhere
    Timed,   // start to exit, nothing else done meanwhile
    Sampled, // the peak working set, read every millisecond while it runs
};

bool RunOnce(CProgram* pProgram, const std::wstring& strNameFile, bool fOn, ERun run)
{
    if (pProgram->pszConnection && !WriteNameFile(strNameFile, pProgram->pszConnection))
    {
        BenchTable::Note(L"cannot write %s", strNameFile.c_str());
        return false;
    }
    // A process start, not a host end: the token alone, as exclset's host starts it.
    CChildProcess child;
    const double dStart = BenchNow();
    if (!child.Start(pProgram->strImage, fOn ? L"1" : L"0"))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", pProgram->strImage.c_str(), ::GetLastError());
        return false;
    }
    SIZE_T cbPeak = 0;
    bool fEnded = false;
    double dElapsed = 0.0;
    if (run == ERun::Sampled)
        fEnded = AwaitExitSampling(child.Handle(), pProgram->pszLabel, 0, &cbPeak);
    else
    {
        const DWORD dwWait = ::WaitForSingleObject(child.Handle(), 30000);
        dElapsed = BenchNow() - dStart;
        fEnded = dwWait == WAIT_OBJECT_0 && AwaitExit(&child, pProgram->pszLabel, 0);
    }
    if (!fEnded)
        return false;
    if (pProgram->pszConnection && ::GetFileAttributesW(strNameFile.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
        BenchTable::Note(L"%s left its name file behind", pProgram->pszLabel);
        return false;
    }
    if (run == ERun::Timed)
        pProgram->milliseconds.Add(dElapsed * 1e3);
    else if (run == ERun::Sampled)
        pProgram->peakBytes.Add(static_cast<double>(cbPeak));
    return true;
}

// Each of the two writing programs must have written every current profile's
// list once per run: the stand-in logged one "put" per write.
bool CheckEveryRunWrote(const CStandinScratch& standin, size_t cWritingRuns)
{
    size_t cPuts = 0;
    for (const std::wstring& strLine : standin.Log())
    {
        if (strLine.compare(0, 4, L"put ") == 0 && strLine.find(L"hr=0x00000000") != std::wstring::npos)
            ++cPuts;
    }
    if (cPuts == cWritingRuns * kCurrentProfiles)
        return true;
    BenchTable::Note(L"%u successful writes logged, %u expected", static_cast<unsigned>(cPuts),
                     static_cast<unsigned>(cWritingRuns * kCurrentProfiles));
    return false;
}

std::wstring StartsLabel(const CProgram& program)
{
    return BenchTable::Format(L"%s, %u starts", program.pszLabel,
                              static_cast<unsigned>(program.milliseconds.Count()));
}

void PrintFigures(const CProgram& nothing, const CProgram& platform, const CProgram& exclset)
{
    const double dExclset = exclset.milliseconds.Median();
    const LPCWSTR pszWhere = dExclset < platform.milliseconds.Lower()   ? L"below"
                             : dExclset > platform.milliseconds.Upper() ? L"above"
                                                                        : L"inside";
    const std::wstring strSubject = StartsLabel(exclset);
    BenchTable::Row(L"set tool run, ms", StartsLabel(nothing).c_str(), nothing.milliseconds, 1, L"baseline (a)");
    BenchTable::Row(L"set tool run, ms", StartsLabel(platform).c_str(), platform.milliseconds, 1,
                    L"baseline (b); " +
                        BenchTable::Difference(PerRoundDifferences(platform.milliseconds, nothing.milliseconds),
                                               L"ms", 1, L"starts") +
                        L" over (a)");
    BenchTable::Row(L"set tool run, ms", strSubject.c_str(), exclset.milliseconds, 1,
                    BenchTable::Ratio(PerRoundRatios(exclset.milliseconds, platform.milliseconds), 2, L"starts") +
                        L" (b), " +
                        BenchTable::Difference(PerRoundDifferences(exclset.milliseconds, platform.milliseconds),
                                               L"ms", 1, L"starts") +
                        BenchTable::Format(L"; median %s (b)'s Q1 - Q3", pszWhere));
    const CSamples nothingMiB = Mebibytes(nothing.peakBytes);
    BenchTable::PeakBaselineRow(nothing.pszLabel, nothingMiB);
    for (const CProgram* pProgram : {&platform, &exclset})
        BenchTable::PeakRow(pProgram->pszLabel, Mebibytes(pProgram->peakBytes), nothingMiB, nothing.pszLabel,
                            L"starts");
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cStarts = 0;
    if (!CountArgument(argc, argv, 1, 200, 2, &cStarts) || cStarts % 2)
        return UsageError(L"bench_starts [starts per program, even]");

    // The programs run from one folder of their own, as the host installs
    // exclset, and share its name file in turn.
    CScratchDir scratch;
    const std::wstring& strApp = scratch.Path();
    const std::wstring strNameFile = strApp + L"\\" + NameFileProtocol::kFileName;
    CProgram nothing{L"bench_nothing", strApp + L"\\bench_nothing.exe", nullptr, {}, {}};
    CProgram platform{L"bench_platform", strApp + L"\\bench_platform.exe", "Bench LAN B", {}, {}};
    CProgram exclset{L"exclset", strApp + L"\\exclset.exe", "Bench LAN A", {}, {}};
    if (!CopyProgram(std::wstring(kBenchDir) + L"\\bench_nothing.exe", nothing.strImage) ||
        !CopyProgram(std::wstring(kBenchDir) + L"\\bench_platform.exe", platform.strImage) ||
        !CopyProgram(kExclsetPath, exclset.strImage))
    {
        BenchTable::Note(L"cannot copy the programs into %s (error %lu)", strApp.c_str(), ::GetLastError());
        return 1;
    }

    // The state lives in its file between runs (each run is a new process);
    // the two writing programs change lists of different names.
    CStandinScratch standin(strApp + L"\\firewall.state", EStandinMode::File);
    standin.SetState(BenchState(kMask, BenchNames(L"Bench Other", 3)));

    CProgram* apPrograms[3] = {&nothing, &platform, &exclset};
    const int cRuns = kWarmUpStarts + cStarts + kSampledStarts;
    for (int i = 0; i < cRuns; ++i)
    {
        // Runs go in pairs off-on, so each pair restores the lists; the order
        // of the three turns round so that none always follows another.
        const bool fOn = i % 2 != 0;
        const ERun run = i < kWarmUpStarts             ? ERun::WarmUp
                         : i < kWarmUpStarts + cStarts ? ERun::Timed
                                                       : ERun::Sampled;
        for (int j = 0; j < 3; ++j)
        {
            if (!RunOnce(apPrograms[(i / 2 + j) % 3], strNameFile, fOn, run))
                return 1;
        }
    }
    if (!CheckEveryRunWrote(standin, 2 * static_cast<size_t>(cRuns)))
        return 1;
    PrintFigures(nothing, platform, exclset);
    return 0;
}
