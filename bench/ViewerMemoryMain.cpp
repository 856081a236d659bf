// bench_viewer: the peak working set of dbsview holding 10,000 trace lines,
// against dbsview holding none, measured in the same run and taking turns.
// The lines are sent as the trace sink sends them (LB_ADDSTRING, then
// LB_SETCURSEL, each a bounded send), and the figure is read while the viewer
// runs: Wine reports 0 once a process has exited.
//
//   bench_viewer [rounds] [lines]
//
// About 7 ms a line under Wine (the list box redraws for each selection): a
// round of 10,000 lines takes over a minute.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "BenchArgs.h"
#include "BenchPaths.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "ChildProcess.h"
#include "DbsViewerContract.h"
#include "ViewerProcess.h"

namespace
{
constexpr int kDefaultLines = 10000;
constexpr UINT kSendTimeoutMs = 10000;

struct CSubject
{
    LPCWSTR pszLabel;
    int cLines;
    CSamples peakBytes;
};

bool Send(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD_PTR* pdwResult)
{
    return ::SendMessageTimeoutW(hList, uMsg, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, pdwResult) != 0;
}

bool RunOnce(const std::wstring& strImage, CSubject* pSubject)
{
    CChildProcess viewer;
    if (!viewer.Start(strImage, L"dbsview.exe"))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", strImage.c_str(), ::GetLastError());
        return false;
    }
    const DWORD dwPid = viewer.Id();
    HWND hWnd = nullptr;
    const ULONGLONG ullStart = ::GetTickCount64();
    for (int i = 0; i < 1000 && !hWnd; ++i)
    {
        if (::WaitForSingleObject(viewer.Handle(), 20) != WAIT_TIMEOUT)
            break;
        hWnd = ViewerWindowOf(dwPid);
    }
    HWND hList = hWnd ? ::GetDlgItem(hWnd, DbsViewer::kListId) : nullptr;
    if (!hList)
    {
        BenchTable::Note(L"dbsview showed no list box (process status %lu after %llu ms)", viewer.Wait(0),
                         ::GetTickCount64() - ullStart);
        return false; // the holder ends it
    }
    bool fSent = true;
    for (int i = 0; i < pSubject->cLines && fSent; ++i)
    {
        // As long as the set tool's line, and as the sink composes it.
        wchar_t szLine[96];
        _snwprintf_s(szLine, _countof(szLine), _TRUNCATE,
                     L"%02d/03 09:%02d:%02d  CFirewall::InterfaceFirewallTurn failed error=%08x", 1 + i % 28,
                     i / 60 % 60, i % 60, 0x80070000u + static_cast<unsigned>(i));
        DWORD_PTR dwIndex = 0;
        DWORD_PTR dwIgnored = 0;
        fSent = Send(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szLine), &dwIndex) &&
                static_cast<LRESULT>(dwIndex) == i && Send(hList, LB_SETCURSEL, dwIndex, 0, &dwIgnored);
    }
    DWORD_PTR dwCount = 0;
    if (!fSent || !Send(hList, LB_GETCOUNT, 0, 0, &dwCount) || dwCount != static_cast<DWORD_PTR>(pSubject->cLines))
    {
        BenchTable::Note(L"dbsview did not take all %d lines", pSubject->cLines);
        return false; // the holder ends it
    }
    // The lines are held (the count above came after the last one): the peak
    // is read before the close starts freeing anything.
    const SIZE_T cbPeak = PeakWorkingSet(viewer.Handle());
    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    if (!AwaitExit(&viewer, pSubject->pszLabel, 0))
        return false;
    if (!cbPeak)
    {
        BenchTable::Note(L"no working set figure for %s", pSubject->pszLabel);
        return false;
    }
    pSubject->peakBytes.Add(static_cast<double>(cbPeak));
    return true;
}
// Round by round: the growth in MiB, and in bytes per line.
std::wstring FullAgainstEmpty(const CSubject& full, const CSubject& empty)
{
    const CSamples perRound = PerRoundDifferences(full.peakBytes, empty.peakBytes);
    return BenchTable::Difference(Mebibytes(perRound), L"MiB") + L" vs 0 lines, " +
           BenchTable::Difference(Scaled(perRound, 1.0 / full.cLines), L"bytes", 0) + L" per line";
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cRounds = 0;
    int cLines = 0;
    if (!CountArgument(argc, argv, 1, 3, 1, &cRounds) || !CountArgument(argc, argv, 2, kDefaultLines, 1, &cLines))
        return UsageError(L"bench_viewer [rounds] [lines]");
    const std::wstring strImage = std::wstring(kBenchDir) + L"\\dbsview.exe";
    CSubject empty{L"dbsview, 0 lines", 0, {}};
    const std::wstring strFull = BenchTable::Format(L"dbsview, %d lines", cLines);
    CSubject full{strFull.c_str(), cLines, {}};
    for (int i = 0; i < cRounds; ++i)
    {
        // Turns alternate so that neither always runs on a warmer system.
        CSubject* pFirst = i % 2 ? &full : &empty;
        CSubject* pSecond = i % 2 ? &empty : &full;
        if (!RunOnce(strImage, pFirst) || !RunOnce(strImage, pSecond))
            return 1;
    }
    BenchTable::Row(L"viewer peak working set, MiB", empty.pszLabel, Mebibytes(empty.peakBytes), 1, L"baseline");
    BenchTable::Row(L"viewer peak working set, MiB", full.pszLabel, Mebibytes(full.peakBytes), 1,
                    FullAgainstEmpty(full, empty));
    return 0;
}
