// bench_roundtrip: microseconds per request through exclprobe, started as the
// host starts it and asked as the host asks, against bench_echo, which answers
// the same 140-byte records over a pipe with the same parameters and does no
// firewall work. exclprobe runs twice per round: with an agile policy object,
// which its worker calls directly, and with one that lives in the main
// thread's apartment, which the worker calls through a proxy that the main
// thread serves. Rounds of the three take turns, so that all see the same
// machine; the medians over the rounds, their ratios to the echo and the
// proxy's cost per query are printed, with the peak working set of each
// server. Given the path of another build's exclprobe.exe, that one takes
// its turns too (with the object as the stand-in is registered), and the
// agile run is set against it.
//
//   bench_roundtrip [rounds] [requests per round] [reference exclprobe.exe]

#include <windows.h>
#include <netfw.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchClock.h"
#include "BenchPaths.h"
#include "BenchStandin.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "EchoPipe.h"
#include "QueryPipeProtocol.h"
#include "StandinEnvironment.h"
#include "UniqueHandle.h"

namespace
{
constexpr DWORD kWarmUpRequests = 200;
// Not in the stand-in's lists, so every current profile's list is read through.
const wchar_t kQueriedName[] = L"Bench LAN";

struct CServer
{
    LPCWSTR pszLabel;
    std::wstring strImage;
    LPCWSTR pszPipe;
    //! The stand-in's agility for this server's runs: "1", or null for an
    //! object that lives in the apartment that made it.
    LPCWSTR pszAgile;
    CSamples microseconds;
    CSamples peakBytes;
};

// The server may still be starting: wait for its pipe to appear, as the host does.
HANDLE OpenAsHost(LPCWSTR pszPipe, HANDLE hServer)
{
    for (int i = 0; i < 5000; ++i)
    {
        HANDLE hPipe =
            ::CreateFileW(pszPipe, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hPipe != INVALID_HANDLE_VALUE)
            return hPipe;
        if (::GetLastError() == ERROR_PIPE_BUSY)
            ::WaitNamedPipeW(pszPipe, NMPWAIT_USE_DEFAULT_WAIT);
        else if (::WaitForSingleObject(hServer, 2) == WAIT_OBJECT_0)
            break; // it ended before creating its pipe
    }
    return INVALID_HANDLE_VALUE;
}

bool Exchange(HANDLE hPipe, FirewallPipeMessage* pMessage)
{
    DWORD cbWritten = 0;
    DWORD cbRead = 0;
    return ::WriteFile(hPipe, pMessage, sizeof(*pMessage), &cbWritten, nullptr) &&
           cbWritten == sizeof(*pMessage) &&
           ::ReadFile(hPipe, pMessage, sizeof(*pMessage), &cbRead, nullptr) && cbRead == sizeof(*pMessage);
}

// One run of the server: start, connect, warm up, cRequests timed requests,
// leave, wait for its end. Adds the round's figures to the server's samples.
bool RunRound(CServer* pServer, DWORD cRequests)
{
    CUniqueHandle hProcess;
    // Read by the stand-in at each creation, in the child that inherits it;
    // setting it fails only when the environment is out of memory.
    ::SetEnvironmentVariableW(Standin::kAgileVariable, pServer->pszAgile);
    if (!StartAsHost(pServer->strImage, pServer->strImage, &hProcess))
        return false;
    CUniqueFileHandle hPipe(OpenAsHost(pServer->pszPipe, hProcess.Get()));
    if (!hPipe)
    {
        BenchTable::Note(L"%s: no pipe (error %lu)", pServer->pszLabel, ::GetLastError());
        AwaitExit(hProcess.Get(), pServer->pszLabel, 0, 0);
        return false;
    }

    FirewallPipeMessage message = {};
    wcsncpy(message.szConnection, kQueriedName, kConnectionChars);
    bool fOk = true;
    double dStart = 0.0;
    for (DWORD i = 0; fOk && i < kWarmUpRequests + cRequests; ++i)
    {
        if (i == kWarmUpRequests)
            dStart = BenchNow();
        message.hrResult = E_FAIL;
        message.bFirewallOn = 0;
        fOk = Exchange(hPipe.Get(), &message) && message.hrResult == S_OK && message.bFirewallOn == 1 &&
              wcscmp(message.szConnection, kQueriedName) == 0;
    }
    const double dElapsed = BenchNow() - dStart;
    if (!fOk)
        BenchTable::Note(L"%s: a request went wrong (error %lu, hrResult 0x%08lX)", pServer->pszLabel,
                         ::GetLastError(), static_cast<unsigned long>(message.hrResult));

    // Read while it runs (see PeakWorkingSet): it has done all its work by now.
    const SIZE_T cbPeak = PeakWorkingSet(hProcess.Get());
    hPipe.Reset(); // the host leaves: the server ends
    if (!AwaitExit(hProcess.Get(), pServer->pszLabel, 0) || !fOk)
        return false;
    pServer->microseconds.Add(dElapsed * 1e6 / cRequests);
    pServer->peakBytes.Add(static_cast<double>(cbPeak));
    return true;
}

void PrintFigures(const std::vector<const CServer*>& servers)
{
    const CServer& echo = *servers[0];
    const CServer& agile = *servers[1];
    const CServer& marshaled = *servers[2];
    const double dEchoUs = echo.microseconds.Median();
    for (const CServer* pServer : servers)
    {
        const CSamples& us = pServer->microseconds;
        const bool fProbe = pServer != &echo;
        const double dRatio = us.Median() / dEchoUs;
        BenchTable::Row(L"query round trip, us", pServer->pszLabel, BenchTable::Format(L"%.1f", us.Median()),
                        BenchTable::Format(L"%.1f - %.1f", us.Lower(), us.Upper()),
                        fProbe ? BenchTable::Format(L"%.2fx echo (aim: within 1.30x)", dRatio) : L"baseline");
        BenchTable::Row(L"query round trip, requests/s", pServer->pszLabel,
                        BenchTable::Format(L"%.0f", 1e6 / us.Median()),
                        BenchTable::Format(L"%.0f - %.0f", 1e6 / us.Upper(), 1e6 / us.Lower()),
                        fProbe ? BenchTable::Format(L"%.2fx echo", 1.0 / dRatio) : L"baseline");
    }
    BenchTable::Row(L"query through the proxy, us", L"marshaled less agile",
                    BenchTable::Format(L"%+.1f", marshaled.microseconds.Median() - agile.microseconds.Median()),
                    L"-",
                    BenchTable::Format(L"%.2fx agile",
                                       marshaled.microseconds.Median() / agile.microseconds.Median()));
    if (servers.size() > 3)
    {
        const CServer& reference = *servers[3];
        BenchTable::Row(L"query round trip, agile against the reference", L"agile / reference", L"-", L"-",
                        BenchTable::Format(L"%.2fx reference (aim: within 1.05x)",
                                           agile.microseconds.Median() / reference.microseconds.Median()));
    }
    const double dEchoMiB = echo.peakBytes.Median() / 1048576.0;
    for (const CServer* pServer : servers)
    {
        const double dMiB = pServer->peakBytes.Median() / 1048576.0;
        BenchTable::Row(L"peak working set, MiB", pServer->pszLabel, BenchTable::Format(L"%.1f", dMiB),
                        BenchTable::Format(L"%.1f - %.1f", pServer->peakBytes.Lower() / 1048576.0,
                                           pServer->peakBytes.Upper() / 1048576.0),
                        pServer == &echo ? std::wstring(L"baseline")
                                         : BenchTable::Format(L"%+.1f MiB vs echo", dMiB - dEchoMiB));
    }
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int cRounds = argc > 1 ? _wtoi(argv[1]) : 11;
    const DWORD cRequests = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 5000;
    if (cRounds < 1 || cRequests < 1)
    {
        fwprintf(stderr, L"usage: bench_roundtrip [rounds] [requests per round] [reference exclprobe.exe]\n");
        return 2;
    }

    // A small state, kept in memory: a file read per call would measure the stand-in.
    const std::wstring strState = BenchStandin::ScratchDir(L"roundtrip") + L"\\firewall.state";
    if (FAILED(BenchStandin::WriteState(strState, NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE,
                                        BenchStandin::Names(L"Bench Other", 3))))
    {
        BenchTable::Note(L"cannot write the stand-in state %s", strState.c_str());
        return 1;
    }
    BenchStandin::UseState(strState, true);

    CServer echo{L"bench_echo", std::wstring(kBenchDir) + L"\\bench_echo.exe", kEchoPipeName, nullptr, {}, {}};
    CServer agile{L"exclprobe, agile object", kExclprobePath, QueryPipe::kName, L"1", {}, {}};
    CServer marshaled{L"exclprobe, marshaled object", kExclprobePath, QueryPipe::kName, nullptr, {}, {}};
    CServer reference{L"exclprobe, reference build", argc > 3 ? argv[3] : L"", QueryPipe::kName, nullptr, {}, {}};
    std::vector<CServer*> servers = {&echo, &agile, &marshaled};
    if (argc > 3)
        servers.push_back(&reference);
    for (int i = 0; i < cRounds; ++i)
    {
        // Who goes first turns too: none always follows another.
        for (size_t j = 0; j < servers.size(); ++j)
        {
            if (!RunRound(servers[(static_cast<size_t>(i) + j) % servers.size()], cRequests))
                return 1;
        }
    }
    PrintFigures(std::vector<const CServer*>(servers.begin(), servers.end()));
    return 0;
}
