// bench_host: the host library's cost over the bare start it replaces, and
// the size of its command-line host.
//   - a whole set through the library (ExclHostSetFirewall: name file, lock,
//     start, exit status), against exclset started bare after a plain write
//     of the name file;
//   - a whole set through the library with its report (the lists read before
//     and after the run, the 1.1 result) against the same set without it
//     (the 1.0 result): what the two reads add;
//   - exclctl connections on the machine's connections and 1,000 list
//     entries, against exclctl show on the same lists (the read alone);
//   - peak working set of exclctl, against a program that does nothing.
// Each pair alternates, and who goes first alternates too. The query through
// the library is measured against the raw exchange in bench_roundtrip.
//
//   bench_host [sets]

#include <windows.h>

#include <netfw.h>

#include <cwchar>
#include <string>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "BenchLists.h"
#include "BenchPaths.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "ChildProcess.h"
#include "ExclsetRun.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
const wchar_t kQueriedName[] = L"Bench LAN";
// exclctl connections starts exclprobe each time: fewer pairs than sets.
constexpr int kConnectionsPairs = 20;

// Every run writes: the token alternates run by run, whoever makes it.
bool WholeSet(bool fLibrary, CExclsetRun* pRun, bool fOn, CSamples* pMs)
{
    const double dStart = BenchNow();
    bool fOk = false;
    if (fLibrary)
    {
        HRESULT hr = E_FAIL;
        fOk = pRun->Set(kQueriedName, fOn, &hr) == 0 && hr == S_OK;
    }
    else
    {
        // exclset started bare: a plain write of the name, the token alone.
        fOk = pRun->WriteNameFile("Bench LAN") && pRun->Run(fOn ? L"1" : L"0") == 0;
    }
    pMs->Add((BenchNow() - dStart) * 1e3);
    if (!fOk)
        BenchTable::Note(L"a whole set (%s) went wrong", fLibrary ? L"exclhost" : L"bare");
    return fOk;
}

// One set through the library, with the report or with a result of the 1.0
// size, which asks for none.
bool ReportedSet(bool fReport, const CExclsetRun& run, bool fOn, CSamples* pMs)
{
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    if (!fReport)
        result.cbSize = EXCLHOST_SET_RESULT_V1_0_SIZE;
    const double dStart = BenchNow();
    const HRESULT hr = ExclHostSetFirewall(run.ProgramPath().c_str(), kQueriedName, fOn ? TRUE : FALSE, nullptr,
                                           &result);
    pMs->Add((BenchNow() - dStart) * 1e3);
    const bool fOk = hr == S_OK && result.dwExitCode == 0 && (!fReport || result.hrReport == S_OK);
    if (!fOk)
        BenchTable::Note(L"a set %s its report went wrong (0x%08lX)", fReport ? L"with" : L"without",
                         static_cast<unsigned long>(hr));
    return fOk;
}

// Started with its output to NUL, so that it stays out of the table; the
// process's handle in *phProcess.
bool StartToNul(const std::wstring& strImage, const std::wstring& strCommandLine, CUniqueHandle* phProcess)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    CUniqueFileHandle hNul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                         OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hNul.Get();
    si.hStdError = hNul.Get();
    PROCESS_INFORMATION pi = {};
    if (!hNul || !CreateChild(strImage, strCommandLine, std::wstring(), 0, TRUE, &si, &pi))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", strImage.c_str(), ::GetLastError());
        return false;
    }
    phProcess->Reset(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return true;
}

bool PeakOf(const std::wstring& strImage, const std::wstring& strCommandLine, DWORD dwExpected, CSamples* pMiB)
{
    CUniqueHandle hProcess;
    if (!StartToNul(strImage, strCommandLine, &hProcess))
        return false;
    SIZE_T cbPeak = 0;
    if (!AwaitExitSampling(hProcess.Get(), strImage.c_str(), dwExpected, &cbPeak))
        return false;
    pMiB->Add(static_cast<double>(cbPeak) / 1048576.0);
    return true;
}

// exclctl to its end, its output to NUL; false unless it exited 0.
bool RunTo(const std::wstring& strImage, const std::wstring& strCommandLine)
{
    CUniqueHandle hProcess;
    if (!StartToNul(strImage, strCommandLine, &hProcess))
        return false;
    DWORD dwExit = 0;
    if (::WaitForSingleObject(hProcess.Get(), 60000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(hProcess.Get(), &dwExit) ||
        dwExit != 0)
    {
        BenchTable::Note(L"%s did not end with 0 (%lu)", strCommandLine.c_str(), dwExit);
        return false;
    }
    return true;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cRuns = 0;
    if (!CountArgument(argc, argv, 1, 100, 1, &cRuns))
        return UsageError(L"bench_host [sets]");
    CExclsetRun run;
    run.SetState(BenchState(NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE, BenchNames(L"Bench Other", 3)));

    CSamples bareSetMs, librarySetMs;
    bool fOn = false;
    for (int i = 0; i < cRuns; ++i)
    {
        const bool fLibraryFirst = i % 2 != 0;
        for (bool fLibrary : {fLibraryFirst, !fLibraryFirst})
        {
            if (!WholeSet(fLibrary, &run, fOn, fLibrary ? &librarySetMs : &bareSetMs))
                return 1;
            fOn = !fOn;
        }
    }
    BenchTable::Row(L"host whole set, ms", L"exclset bare", bareSetMs, 2, L"baseline");
    BenchTable::Row(L"host whole set, ms", L"exclhost", librarySetMs, 2,
                    BenchTable::Ratio(PerRoundRatios(librarySetMs, bareSetMs), 3, L"pairs") + L", " +
                        BenchTable::Difference(PerRoundDifferences(librarySetMs, bareSetMs), L"ms", 2, L"pairs"));

    CSamples plainSetMs, reportedSetMs;
    for (int i = 0; i < cRuns; ++i)
    {
        const bool fReportFirst = i % 2 != 0;
        for (bool fReport : {fReportFirst, !fReportFirst})
        {
            if (!ReportedSet(fReport, run, fOn, fReport ? &reportedSetMs : &plainSetMs))
                return 1;
            fOn = !fOn;
        }
    }
    BenchTable::Row(L"set with its report, ms", L"1.0 result, no report", plainSetMs, 2, L"baseline");
    BenchTable::Row(L"set with its report, ms", L"1.1 result, report", reportedSetMs, 2,
                    BenchTable::Ratio(PerRoundRatios(reportedSetMs, plainSetMs), 3, L"pairs") + L", " +
                        BenchTable::Difference(PerRoundDifferences(reportedSetMs, plainSetMs), L"ms", 2, L"pairs"));

    const std::wstring strExclctl = std::wstring(kBenchDir) + L"\\exclctl.exe";
    run.SetState(BenchState(NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE, BenchNames(L"Bench Stale", 1000)));
    const std::wstring strConnections =
        L"exclctl --exclprobe \"" + std::wstring(kExclprobePath) + L"\" connections";
    CSamples showMs, connectionsMs;
    for (int i = 0; i < kConnectionsPairs; ++i)
    {
        const bool fConnectionsFirst = i % 2 != 0;
        for (bool fConnections : {fConnectionsFirst, !fConnectionsFirst})
        {
            const double dStart = BenchNow();
            if (!RunTo(strExclctl, fConnections ? strConnections : L"exclctl show"))
                return 1;
            (fConnections ? connectionsMs : showMs).Add((BenchNow() - dStart) * 1e3);
        }
    }
    BenchTable::Row(L"1,000 list entries, ms", L"exclctl show", showMs, 2, L"baseline");
    BenchTable::Row(L"1,000 list entries, ms", L"exclctl connections", connectionsMs, 2,
                    BenchTable::Ratio(PerRoundRatios(connectionsMs, showMs), 3, L"pairs") + L", " +
                        BenchTable::Difference(PerRoundDifferences(connectionsMs, showMs), L"ms", 2, L"pairs"));
    run.SetState(BenchState(NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE, BenchNames(L"Bench Other", 3)));

    CSamples nothingMiB, queryMiB, showMiB;
    const std::wstring strNothing = std::wstring(kBenchDir) + L"\\bench_nothing.exe";
    const std::wstring strQuery = L"exclctl --exclprobe \"" + std::wstring(kExclprobePath) + L"\" query \"Bench LAN\"";
    for (int i = 0; i < 20; ++i)
    {
        if (!PeakOf(strNothing, L"0", 0, &nothingMiB) || !PeakOf(strExclctl, strQuery, 0, &queryMiB) ||
            !PeakOf(strExclctl, L"exclctl show", 0, &showMiB))
            return 1;
    }
    BenchTable::PeakBaselineRow(L"bench_nothing", nothingMiB);
    BenchTable::PeakRow(L"exclctl query", queryMiB, nothingMiB, L"bench_nothing");
    BenchTable::PeakRow(L"exclctl show", showMiB, nothingMiB, L"bench_nothing");
    return 0;
}
