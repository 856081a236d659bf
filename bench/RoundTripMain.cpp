// bench_roundtrip: microseconds per request through exclprobe, started as the
// host starts it and asked as the host asks, against bench_echo, which answers
// the same 140-byte records over a pipe with the same parameters through the
// query server's own serve loop, with no firewall work. exclprobe runs three times per round: with an agile policy
// object, which its worker calls directly; with one that lives in the main
// thread's apartment, which the worker calls through a proxy that the main
// thread serves; and with the agile object again, asked through the host
// library's session (ExclHostQuery) instead of the raw exchange. Then whole
// sessions (start, connect, one query, close, the server's end), by the
// library and by hand, take turns. Rounds take turns, so that all see the
// same machine; every ratio is given with its range over the rounds, with
// the peak working set of each server. Given the path of another build's
// exclprobe.exe, that one takes its turns too (with the object as the
// stand-in is registered), and the agile run is set against it.
//
//   bench_roundtrip [rounds] [requests per round] [whole sessions] [reference exclprobe.exe]

#include <windows.h>
#include <netfw.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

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
#include "EchoPipe.h"
#include "HostSession.h"
#include "QueryPipeProtocol.h"
#include "ProgramFolder.h"
#include "StandinEnvironment.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
constexpr DWORD kWarmUpRequests = 200;
// Not in the stand-in's lists, so every current profile's list is read through.
const std::wstring kQueriedName = L"Bench LAN";

struct CServer
{
    LPCWSTR pszLabel;
    std::wstring strImage;
    LPCWSTR pszPipe;
    //! The stand-in's agility for this server's runs: "1", or null for an
    //! object that lives in the apartment that made it.
    LPCWSTR pszAgile;
    //! Asked through the host library's session rather than the raw client.
    bool fLibrary;
    CSamples microseconds;
    CSamples peakBytes; // raw client's runs only: the library keeps the server's handle
};

// The raw baseline client, the bench's one host end outside exclhost: it measures what the library adds.

// The server may still be starting: wait for its pipe to appear, as the host does.
HANDLE OpenAsHost(LPCWSTR pszPipe, HANDLE hServer)
{
    for (int i = 0; i < 5000; ++i)
    {
        HANDLE hPipe = ::CreateFileW(pszPipe, QueryPipe::kHostAccess, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hPipe != INVALID_HANDLE_VALUE)
            return hPipe;
        if (::GetLastError() == ERROR_PIPE_BUSY)
            ::WaitNamedPipeW(pszPipe, NMPWAIT_USE_DEFAULT_WAIT);
        else if (::WaitForSingleObject(hServer, 2) == WAIT_OBJECT_0)
            break; // it ended before creating its pipe
    }
    return INVALID_HANDLE_VALUE;
}

//! One request and its reply, which must be the answer for the name.
bool RawExchange(HANDLE hPipe, FirewallPipeMessage* pMessage)
{
    pMessage->hrResult = E_FAIL;
    pMessage->bFirewallOn = 0;
    DWORD cbWritten = 0;
    DWORD cbRead = 0;
    return ::WriteFile(hPipe, pMessage, sizeof(*pMessage), &cbWritten, nullptr) &&
           cbWritten == sizeof(*pMessage) &&
           ::ReadFile(hPipe, pMessage, sizeof(*pMessage), &cbRead, nullptr) && cbRead == sizeof(*pMessage) &&
           pMessage->hrResult == S_OK && pMessage->bFirewallOn == 1 &&
           wcscmp(pMessage->szConnection, kQueriedName.c_str()) == 0;
}

FirewallPipeMessage RequestFor(const std::wstring& strName)
{
    FirewallPipeMessage message = {};
    wcsncpy(message.szConnection, strName.c_str(), kConnectionChars);
    return message;
}

bool LibraryQuery(CHostSession* pSession)
{
    HRESULT hrResult = E_FAIL;
    BOOL fOn = FALSE;
    return pSession->Query(kQueriedName, &hrResult, &fOn) == S_OK && hrResult == S_OK && fOn;
}

// cRequests timed calls of fnRequest after the warm-up; seconds, or < 0 when one failed.
template <typename TRequest>
double TimeRequests(DWORD cRequests, TRequest fnRequest)
{
    double dStart = 0.0;
    for (DWORD i = 0; i < kWarmUpRequests + cRequests; ++i)
    {
        if (i == kWarmUpRequests)
            dStart = BenchNow();
        if (!fnRequest())
            return -1.0;
    }
    return BenchNow() - dStart;
}

// One run of the server through the library: open (which starts it), warm
// up, cRequests timed queries, close (which waits for its end).
bool RunLibraryRound(CServer* pServer, DWORD cRequests)
{
    CHostSession session;
    const HRESULT hrOpen = session.Open(pServer->strImage.c_str());
    if (hrOpen != S_OK)
    {
        BenchTable::Note(L"%s: no session (0x%08lX)", pServer->pszLabel, static_cast<unsigned long>(hrOpen));
        return false;
    }
    const double dElapsed = TimeRequests(cRequests, [&] { return LibraryQuery(&session); });
    const HRESULT hrClose = session.Close();
    if (dElapsed < 0.0 || hrClose != S_OK)
    {
        BenchTable::Note(L"%s: a query or the close went wrong (close 0x%08lX)", pServer->pszLabel,
                         static_cast<unsigned long>(hrClose));
        return false;
    }
    pServer->microseconds.Add(dElapsed * 1e6 / cRequests);
    return true;
}

// One run of the server by the raw client: start, connect, warm up, cRequests
// timed requests, leave, wait for its end.
bool RunRawRound(CServer* pServer, DWORD cRequests)
{
    CChildProcess server;
    if (!server.Start(pServer->strImage, pServer->strImage))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", pServer->strImage.c_str(), ::GetLastError());
        return false;
    }
    CUniqueFileHandle hPipe(OpenAsHost(pServer->pszPipe, server.Handle()));
    if (!hPipe)
    {
        BenchTable::Note(L"%s: no pipe (error %lu)", pServer->pszLabel, ::GetLastError());
        return false;
    }
    FirewallPipeMessage message = RequestFor(kQueriedName);
    const double dElapsed = TimeRequests(cRequests, [&] { return RawExchange(hPipe.Get(), &message); });
    if (dElapsed < 0.0)
        BenchTable::Note(L"%s: a request went wrong (error %lu, hrResult 0x%08lX)", pServer->pszLabel,
                         ::GetLastError(), static_cast<unsigned long>(message.hrResult));

    // Read while it runs (see PeakWorkingSet): it has done all its work by now.
    const SIZE_T cbPeak = PeakWorkingSet(server.Handle());
    hPipe.Reset(); // the host leaves: the server ends
    if (!AwaitExit(&server, pServer->pszLabel, 0) || dElapsed < 0.0)
        return false;
    pServer->microseconds.Add(dElapsed * 1e6 / cRequests);
    pServer->peakBytes.Add(static_cast<double>(cbPeak));
    return true;
}

bool RunRound(CServer* pServer, DWORD cRequests)
{
    // Read by the stand-in at each creation, in the child that inherits it.
    CScopedEnvironment agile(Standin::kAgileVariable, pServer->pszAgile);
    return pServer->fLibrary ? RunLibraryRound(pServer, cRequests) : RunRawRound(pServer, cRequests);
}

// Start, connect, one query, close, the server's end; milliseconds added to *pMs.
bool WholeSession(bool fLibrary, CSamples* pMs)
{
    const double dStart = BenchNow();
    bool fOk = false;
    if (fLibrary)
    {
        CHostSession session;
        fOk = session.Open(kExclprobePath) == S_OK && LibraryQuery(&session);
        fOk = session.Close() == S_OK && fOk;
    }
    else
    {
        CChildProcess server;
        if (server.Start(kExclprobePath, kExclprobePath))
        {
            CUniqueFileHandle hPipe(OpenAsHost(QueryPipe::kName, server.Handle()));
            FirewallPipeMessage message = RequestFor(kQueriedName);
            fOk = hPipe && RawExchange(hPipe.Get(), &message);
            hPipe.Reset();
            fOk = AwaitExit(&server, L"exclprobe", 0) && fOk;
        }
    }
    pMs->Add((BenchNow() - dStart) * 1e3);
    if (!fOk)
        BenchTable::Note(L"a whole session (%s) went wrong", fLibrary ? L"exclhost" : L"by hand");
    return fOk;
}

void PrintRoundTrips(const std::vector<const CServer*>& servers)
{
    const CServer& echo = *servers[0];
    const CServer& agile = *servers[1];
    const CServer& marshaled = *servers[2];
    const CServer& library = *servers[3];
    for (const CServer* pServer : {&echo, &agile, &marshaled})
    {
        const CSamples& us = pServer->microseconds;
        const bool fProbe = pServer != &echo;
        BenchTable::Row(L"query round trip, us", pServer->pszLabel, us, 1,
                        fProbe ? BenchTable::Ratio(PerRoundRatios(us, echo.microseconds)) +
                                     L" echo (aim: within 1.30x)"
                               : L"baseline");
        BenchTable::Row(L"query round trip, requests/s", pServer->pszLabel,
                        BenchTable::Format(L"%.0f", 1e6 / us.Median()),
                        BenchTable::Format(L"%.0f - %.0f", 1e6 / us.Upper(), 1e6 / us.Lower()),
                        fProbe ? BenchTable::Ratio(PerRoundRatios(echo.microseconds, us)) + L" echo"
                               : L"baseline");
    }
    const CSamples proxyUs = PerRoundDifferences(marshaled.microseconds, agile.microseconds);
    BenchTable::Row(L"query through the proxy, us per query", L"marshaled less agile",
                    BenchTable::Format(L"%+.1f", proxyUs.Median()),
                    BenchTable::Format(L"%+.1f - %+.1f", proxyUs.Lower(), proxyUs.Upper()),
                    BenchTable::Difference(proxyUs, L"us") + L"; " +
                        BenchTable::Ratio(PerRoundRatios(marshaled.microseconds, agile.microseconds)) +
                        L" agile");
    if (servers.size() > 4)
    {
        const CServer& reference = *servers[4];
        BenchTable::Row(L"query round trip, agile against the reference", L"agile / reference", L"-", L"-",
                        BenchTable::Ratio(PerRoundRatios(agile.microseconds, reference.microseconds)) +
                            L" reference (aim: within 1.05x)");
    }
    BenchTable::Row(L"host query in a session, us", L"raw exchange (agile object)", agile.microseconds, 2,
                    L"baseline");
    BenchTable::Row(L"host query in a session, us", L"ExclHostQuery (agile object)", library.microseconds, 2,
                    BenchTable::Ratio(PerRoundRatios(library.microseconds, agile.microseconds), 3) +
                        L" raw (aim: within 1.05x)");
    const CSamples echoMiB = Mebibytes(echo.peakBytes);
    BenchTable::PeakBaselineRow(echo.pszLabel, echoMiB);
    for (const CServer* pServer : servers)
    {
        if (pServer != &echo && !pServer->fLibrary)
            BenchTable::PeakRow(pServer->pszLabel, Mebibytes(pServer->peakBytes), echoMiB, L"echo");
    }
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cRounds = 0;
    int nRequests = 0;
    int cSessions = 0;
    if (!CountArgument(argc, argv, 1, 11, 1, &cRounds) || !CountArgument(argc, argv, 2, 5000, 1, &nRequests) ||
        !CountArgument(argc, argv, 3, 100, 1, &cSessions) || argc > 5)
        return UsageError(L"bench_roundtrip [rounds] [requests per round] [whole sessions] [reference exclprobe.exe]");
    const DWORD cRequests = static_cast<DWORD>(nRequests);

    // A small state, kept in memory: a file read per call would measure the stand-in.
    const CProgramFolder folder(EStandinMode::Memory);
    folder.SetState(BenchState(NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE, BenchNames(L"Bench Other", 3)));

    CServer echo{L"bench_echo", std::wstring(kBenchDir) + L"\\bench_echo.exe", kEchoPipeName, nullptr, false,
                 {}, {}};
    CServer agile{L"exclprobe, agile object", kExclprobePath, QueryPipe::kName, L"1", false, {}, {}};
    CServer marshaled{L"exclprobe, marshaled object", kExclprobePath, QueryPipe::kName, nullptr, false, {}, {}};
    CServer library{L"exclprobe through exclhost", kExclprobePath, QueryPipe::kName, L"1", true, {}, {}};
    CServer reference{L"exclprobe, reference build", argc > 4 ? argv[4] : L"", QueryPipe::kName, nullptr, false,
                      {}, {}};
    std::vector<CServer*> servers = {&echo, &agile, &marshaled, &library};
    if (argc > 4)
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
    PrintRoundTrips(std::vector<const CServer*>(servers.begin(), servers.end()));

    // With the object as the stand-in is registered, as a host meets it.
    CSamples rawMs, libraryMs;
    for (int i = 0; i < cSessions; ++i)
    {
        const bool fLibraryFirst = i % 2 != 0;
        if (!WholeSession(fLibraryFirst, fLibraryFirst ? &libraryMs : &rawMs) ||
            !WholeSession(!fLibraryFirst, fLibraryFirst ? &rawMs : &libraryMs))
            return 1;
    }
    BenchTable::Row(L"host whole session, ms", L"by hand", rawMs, 2, L"baseline");
    BenchTable::Row(L"host whole session, ms", L"exclhost", libraryMs, 2,
                    BenchTable::Ratio(PerRoundRatios(libraryMs, rawMs), 3, L"pairs") + L", " +
                        BenchTable::Difference(PerRoundDifferences(libraryMs, rawMs), L"ms", 2, L"pairs"));
    return 0;
}
