// bench_host: the host library's cost over the bare host end it replaces.
//   - one query in an open session, against the raw exchange on the pipe;
//   - a whole session (start exclprobe, connect, one query, close), against
//     the same steps by hand;
//   - a whole set, against exclset started bare after a plain name file write;
//   - peak working set of exclctl, against a program that does nothing.
// Each pair alternates, and who goes first alternates too.
//
//   bench_host [rounds] [requests per round] [sessions and sets]

#include <windows.h>

#include <netfw.h>

#include <cwchar>
#include <string>

#include "BenchChild.h"
#include "BenchClock.h"
#include "BenchPaths.h"
#include "BenchStandin.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "QueryPipeProtocol.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
const wchar_t kQueriedName[] = L"Bench LAN";

HANDLE OpenRaw(HANDLE hServer)
{
    for (int i = 0; i < 5000; ++i)
    {
        HANDLE hPipe = ::CreateFileW(QueryPipe::kName, QueryPipe::kHostAccess, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hPipe != INVALID_HANDLE_VALUE)
            return hPipe;
        if (::GetLastError() == ERROR_PIPE_BUSY)
            ::WaitNamedPipeW(QueryPipe::kName, NMPWAIT_USE_DEFAULT_WAIT);
        else if (::WaitForSingleObject(hServer, 2) == WAIT_OBJECT_0)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

bool RawExchange(HANDLE hPipe)
{
    FirewallPipeMessage message = {};
    wcsncpy(message.szConnection, kQueriedName, kConnectionChars);
    DWORD cbWritten = 0;
    DWORD cbRead = 0;
    return ::WriteFile(hPipe, &message, sizeof(message), &cbWritten, nullptr) && cbWritten == sizeof(message) &&
           ::ReadFile(hPipe, &message, sizeof(message), &cbRead, nullptr) && cbRead == sizeof(message) &&
           message.hrResult == S_OK && message.bFirewallOn == 1;
}

bool LibraryQuery(EXCLHOST_SESSION hSession)
{
    HRESULT hrResult = E_FAIL;
    BOOL fOn = FALSE;
    return ExclHostQuery(hSession, kQueriedName, &hrResult, &fOn) == S_OK && hrResult == S_OK && fOn;
}

// One server run, cRequests timed queries after 200 untimed ones.
bool QueryRound(bool fLibrary, DWORD cRequests, CSamples* pUs)
{
    constexpr DWORD kWarmUp = 200;
    CUniqueHandle hProcess;
    CUniqueFileHandle hPipe;
    EXCLHOST_SESSION hSession = nullptr;
    if (fLibrary)
    {
        if (ExclHostOpenSession(kExclprobePath, nullptr, &hSession) != S_OK)
            return false;
    }
    else
    {
        if (!StartAsHost(kExclprobePath, kExclprobePath, &hProcess))
            return false;
        hPipe.Reset(OpenRaw(hProcess.Get()));
        if (!hPipe)
            return false;
    }
    bool fOk = true;
    double dStart = 0.0;
    for (DWORD i = 0; fOk && i < kWarmUp + cRequests; ++i)
    {
        if (i == kWarmUp)
            dStart = BenchNow();
        fOk = fLibrary ? LibraryQuery(hSession) : RawExchange(hPipe.Get());
    }
    const double dElapsed = BenchNow() - dStart;
    if (fLibrary)
    {
        fOk = ExclHostCloseSession(hSession) == S_OK && fOk;
    }
    else
    {
        hPipe.Reset();
        fOk = AwaitExit(hProcess.Get(), L"exclprobe", 0) && fOk;
    }
    if (!fOk)
        BenchTable::Note(L"query round (%s) went wrong", fLibrary ? L"library" : L"raw");
    pUs->Add(dElapsed * 1e6 / cRequests);
    return fOk;
}

// Start, connect, one query, close, the server's end.
bool WholeSession(bool fLibrary, CSamples* pMs)
{
    const double dStart = BenchNow();
    bool fOk = false;
    if (fLibrary)
    {
        EXCLHOST_SESSION hSession = nullptr;
        fOk = ExclHostOpenSession(kExclprobePath, nullptr, &hSession) == S_OK && LibraryQuery(hSession);
        fOk = ExclHostCloseSession(hSession) == S_OK && fOk;
    }
    else
    {
        CUniqueHandle hProcess;
        if (StartAsHost(kExclprobePath, kExclprobePath, &hProcess))
        {
            CUniqueFileHandle hPipe(OpenRaw(hProcess.Get()));
            fOk = hPipe && RawExchange(hPipe.Get());
            hPipe.Reset();
            fOk = AwaitExit(hProcess.Get(), L"exclprobe", 0) && fOk;
        }
    }
    pMs->Add((BenchNow() - dStart) * 1e3);
    return fOk;
}

bool WholeSet(bool fLibrary, const std::wstring& strExclset, bool fOn, CSamples* pMs)
{
    const double dStart = BenchNow();
    bool fOk = false;
    if (fLibrary)
    {
        fOk = ExclHostSetFirewall(strExclset.c_str(), kQueriedName, fOn, nullptr, nullptr) == S_OK;
    }
    else
    {
        // The bare host end: a plain write of the name, the token alone.
        const std::wstring strNameFile = strExclset.substr(0, strExclset.find_last_of(L'\\')) + L"\\connect name.dat";
        CUniqueFileHandle hFile(::CreateFileW(strNameFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD cb = 0;
        const char szName[] = "Bench LAN";
        fOk = hFile && ::WriteFile(hFile.Get(), szName, sizeof(szName) - 1, &cb, nullptr);
        hFile.Reset();
        CUniqueHandle hProcess;
        fOk = fOk && StartAsHost(strExclset, fOn ? L"1" : L"0", &hProcess) &&
              AwaitExit(hProcess.Get(), L"exclset", 0);
    }
    pMs->Add((BenchNow() - dStart) * 1e3);
    return fOk;
}

void PairRows(LPCWSTR pszBenchmark, LPCWSTR pszBase, const CSamples& base, LPCWSTR pszLibrary,
              const CSamples& library, LPCWSTR pszAim)
{
    const double dRatio = library.Median() / base.Median();
    BenchTable::Row(pszBenchmark, pszBase, BenchTable::Format(L"%.2f", base.Median()),
                    BenchTable::Format(L"%.2f - %.2f", base.Lower(), base.Upper()), L"baseline");
    BenchTable::Row(pszBenchmark, pszLibrary, BenchTable::Format(L"%.2f", library.Median()),
                    BenchTable::Format(L"%.2f - %.2f", library.Lower(), library.Upper()),
                    BenchTable::Format(L"%.3fx, %+.2f%s", dRatio, library.Median() - base.Median(), pszAim));
}

// Started with its output to NUL, so that it stays out of the table.
bool StartQuiet(const std::wstring& strImage, const std::wstring& strCommandLine, CUniqueHandle* phProcess)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    CUniqueFileHandle hNul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                         OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = hNul.Get();
    si.hStdError = hNul.Get();
    std::wstring strLine = strCommandLine;
    PROCESS_INFORMATION pi = {};
    if (!hNul || !::CreateProcessW(strImage.c_str(), &strLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    phProcess->Reset(pi.hProcess);
    return true;
}

bool PeakOf(const std::wstring& strImage, const std::wstring& strCommandLine, DWORD dwExpected, CSamples* pMiB)
{
    CUniqueHandle hProcess;
    SIZE_T cbPeak = 0;
    if (!StartQuiet(strImage, strCommandLine, &hProcess) ||
        !AwaitExitSampling(hProcess.Get(), strImage.c_str(), dwExpected, &cbPeak))
        return false;
    pMiB->Add(static_cast<double>(cbPeak) / 1048576.0);
    return true;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int cRounds = argc > 1 ? _wtoi(argv[1]) : 11;
    const DWORD cRequests = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 5000;
    const int cRuns = argc > 3 ? _wtoi(argv[3]) : 100;
    if (cRounds < 1 || cRequests < 1 || cRuns < 1)
    {
        fwprintf(stderr, L"usage: bench_host [rounds] [requests per round] [sessions and sets]\n");
        return 2;
    }
    const std::wstring strDir = BenchStandin::ScratchDir(L"host");
    const std::wstring strState = strDir + L"\\firewall.state";
    if (FAILED(BenchStandin::WriteState(strState, NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE,
                                        BenchStandin::Names(L"Bench Other", 3))))
    {
        BenchTable::Note(L"cannot write the stand-in state %s", strState.c_str());
        return 1;
    }
    BenchStandin::UseState(strState, true);
    const std::wstring strExclset = strDir + L"\\exclset.exe";
    if (!::CopyFileW(kExclsetPath, strExclset.c_str(), FALSE))
        return 1;

    CSamples rawUs, libraryUs;
    for (int i = 0; i < cRounds; ++i)
    {
        const bool fLibraryFirst = i % 2 != 0;
        if (!QueryRound(fLibraryFirst, cRequests, fLibraryFirst ? &libraryUs : &rawUs) ||
            !QueryRound(!fLibraryFirst, cRequests, fLibraryFirst ? &rawUs : &libraryUs))
            return 1;
    }
    PairRows(L"host query in a session, us", L"raw exchange", rawUs, L"ExclHostQuery", libraryUs,
             L" us (aim: within 1.05x)");

    CSamples rawSessionMs, librarySessionMs, bareSetMs, librarySetMs;
    for (int i = 0; i < cRuns; ++i)
    {
        const bool fLibraryFirst = i % 2 != 0;
        for (bool fLibrary : {fLibraryFirst, !fLibraryFirst})
        {
            if (!WholeSession(fLibrary, fLibrary ? &librarySessionMs : &rawSessionMs) ||
                !WholeSet(fLibrary, strExclset, i % 2 == 0, fLibrary ? &librarySetMs : &bareSetMs))
            {
                BenchTable::Note(L"a whole session or set went wrong");
                return 1;
            }
        }
    }
    PairRows(L"host whole session, ms", L"by hand", rawSessionMs, L"exclhost", librarySessionMs, L" ms");
    PairRows(L"host whole set, ms", L"exclset bare", bareSetMs, L"exclhost", librarySetMs, L" ms");

    CSamples nothingMiB, queryMiB, showMiB;
    const std::wstring strNothing = std::wstring(kBenchDir) + L"\\bench_nothing.exe";
    const std::wstring strExclctl = std::wstring(kBenchDir) + L"\\..\\exclctl\\exclctl.exe";
    const std::wstring strQuery = L"exclctl --exclprobe \"" + std::wstring(kExclprobePath) + L"\" query \"Bench LAN\"";
    for (int i = 0; i < 20; ++i)
    {
        if (!PeakOf(strNothing, L"0", 0, &nothingMiB) || !PeakOf(strExclctl, strQuery, 0, &queryMiB) ||
            !PeakOf(strExclctl, L"exclctl show", 0, &showMiB))
            return 1;
    }
    BenchTable::Row(L"peak working set, MiB", L"bench_nothing", BenchTable::Format(L"%.1f", nothingMiB.Median()),
                    BenchTable::Format(L"%.1f - %.1f", nothingMiB.Lower(), nothingMiB.Upper()), L"baseline");
    BenchTable::Row(L"peak working set, MiB", L"exclctl query", BenchTable::Format(L"%.1f", queryMiB.Median()),
                    BenchTable::Format(L"%.1f - %.1f", queryMiB.Lower(), queryMiB.Upper()),
                    BenchTable::Format(L"%+.1f MiB vs bench_nothing", queryMiB.Median() - nothingMiB.Median()));
    BenchTable::Row(L"peak working set, MiB", L"exclctl show", BenchTable::Format(L"%.1f", showMiB.Median()),
                    BenchTable::Format(L"%.1f - %.1f", showMiB.Lower(), showMiB.Upper()),
                    BenchTable::Format(L"%+.1f MiB vs bench_nothing", showMiB.Median() - nothingMiB.Median()));
    return 0;
}
