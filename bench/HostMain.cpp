// bench_host: the host library's cost over the bare start it replaces, and
// the size of its command-line host.
//   - a whole set through the library (ExclHostSetFirewall: name file, lock,
//     start, exit status), against exclset started bare after a plain write
//     of the name file;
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

// Started with its output to NUL, so that it stays out of the table.
bool PeakOf(const std::wstring& strImage, const std::wstring& strCommandLine, DWORD dwExpected, CSamples* pMiB)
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
    CUniqueHandle hProcess(pi.hProcess);
    ::CloseHandle(pi.hThread);
    SIZE_T cbPeak = 0;
    if (!AwaitExitSampling(hProcess.Get(), strImage.c_str(), dwExpected, &cbPeak))
        return false;
    pMiB->Add(static_cast<double>(cbPeak) / 1048576.0);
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

    CSamples nothingMiB, queryMiB, showMiB;
    const std::wstring strNothing = std::wstring(kBenchDir) + L"\\bench_nothing.exe";
    const std::wstring strExclctl = std::wstring(kBenchDir) + L"\\exclctl.exe";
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
