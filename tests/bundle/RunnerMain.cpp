// testrun: the test bundle's runner, started by run-tests.cmd. Puts the
// stand-in in place of the firewall policy class (and checks that it is what
// CoCreateInstance now returns), runs every test program of the bundle one
// at a time, prints each failure, each skipped test with its reason, and one
// line "N passed, N failed, N skipped", and puts the registration back
// whatever became of the tests. A run in which no test ran fails.
//
//   testrun [--filter PATTERN] [--real-firewall | --cleanup]
//
// --filter        passed to every program as --gtest_filter
// --real-firewall the group against the machine's own firewall policy (elevated,
//                 no stand-in registered), nothing else
// --cleanup       only undo what a run that was ended half-way left
// Exit status: 0 every test passed (or skipped); 1 a test failed, no test ran
// (a filter that matches none) or the run could not be made; 2 usage.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GtestRun.h"
#include "Platform.h"
#include "StandinCheck.h"
#include "StandinRegistration.h"
#include "UniqueHandle.h"

namespace
{
constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Catches a program that hangs; the slowest takes about two minutes under Wine.
constexpr DWORD kProgramTimeoutMs = 30 * 60 * 1000;
constexpr DWORD kCheckTimeoutMs = 120 * 1000;
constexpr wchar_t kRealFirewallProgram[] = L"real_firewall_test";

volatile LONG g_fStopRequested = 0;

BOOL WINAPI OnConsoleControl(DWORD /*dwCtrlType*/)
{
    // The running test program gets the same event and ends; the runner stays
    // to put the registration back.
    ::InterlockedExchange(&g_fStopRequested, 1);
    return TRUE;
}

void Print(const std::string& str)
{
    fputs(str.c_str(), stdout);
    fflush(stdout);
}

std::string Narrow(const std::wstring& str)
{
    std::string strOut;
    for (const wchar_t ch : str)
        strOut.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return strOut;
}

std::string Hex(HRESULT hr)
{
    char sz[16];
    snprintf(sz, sizeof(sz), "0x%08lX", static_cast<unsigned long>(hr));
    return sz;
}

std::wstring ModuleFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (cch == 0)
            return std::wstring();
        if (cch < buffer.size())
        {
            const std::wstring strPath(buffer.data(), cch);
            return strPath.substr(0, strPath.find_last_of(L'\\'));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool ReadText(const std::wstring& strPath, std::string* pstr)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return false;
    pstr->clear();
    char buffer[65536];
    DWORD cbRead = 0;
    while (::ReadFile(hFile.Get(), buffer, sizeof(buffer), &cbRead, nullptr) && cbRead > 0)
        pstr->append(buffer, cbRead);
    return true;
}

//! test-programs.txt: one program name a line, in the order they run.
bool ReadProgramList(const std::wstring& strPath, std::vector<std::wstring>* pNames)
{
    std::string strText;
    if (!ReadText(strPath, &strText))
        return false;
    std::string strLine;
    for (const char ch : strText + "\n")
    {
        if (ch == '\n' || ch == '\r')
        {
            if (!strLine.empty())
                pNames->push_back(std::wstring(strLine.begin(), strLine.end()));
            strLine.clear();
        }
        else
            strLine.push_back(ch);
    }
    return !pNames->empty();
}

struct COptions
{
    std::wstring strFilter;
    bool fRealFirewall = false;
    bool fCleanupOnly = false;
    std::wstring strCheckScratch; // set: this process is the stand-in check
};

bool ParseOptions(int argc, wchar_t** argv, COptions* pOptions)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring strArg = argv[i];
        if (strArg == L"--filter" && i + 1 < argc)
            pOptions->strFilter = argv[++i];
        else if (strArg == L"--real-firewall")
            pOptions->fRealFirewall = true;
        else if (strArg == L"--cleanup")
            pOptions->fCleanupOnly = true;
        else if (strArg == L"--check-standin" && i + 1 < argc)
            pOptions->strCheckScratch = argv[++i];
        else
            return false;
    }
    return !(pOptions->fRealFirewall && pOptions->fCleanupOnly);
}

//! The check, in a child: this process never creates the policy object, so
//! nothing of a registration it changed is cached here. *pstrSaid: the
//! child's own line.
HRESULT CheckInChild(const std::wstring& strBin, const std::wstring& strScratch, const std::wstring& strLogs,
                     std::string* pstrSaid)
{
    DWORD dwExit = 0;
    const HRESULT hr = RunTestProgram(strBin + L"\\testrun.exe", L"--check-standin \"" + strScratch + L"\"",
                                      strScratch, strLogs + L"\\standin-check.log", kCheckTimeoutMs, &dwExit);
    ReadText(strLogs + L"\\standin-check.log", pstrSaid);
    if (FAILED(hr))
        return hr;
    return dwExit == 0 ? S_OK : S_FALSE;
}

//! Puts the stand-in in place: per user first; where that is not what COM
//! reads (Wine reads no per-user classes), the machine's classes, under Wine
//! only (the prefix's registry, never a real machine's).
HRESULT PutStandinInPlace(CStandinRegistration* pRegistration, const std::wstring& strBin,
                          const std::wstring& strScratch, const std::wstring& strLogs)
{
    const std::wstring strDll = strBin + L"\\fwstandin.dll";
    std::vector<ERegistrationRoot> roots = {ERegistrationRoot::PerUser};
    if (IsWine())
        roots.push_back(ERegistrationRoot::Machine);
    for (size_t iRoot = 0; iRoot < roots.size(); ++iRoot)
    {
        const std::string strRoot = Narrow(RootName(roots[iRoot]));
        const bool fLast = iRoot + 1 == roots.size();
        HRESULT hr = pRegistration->Register(roots[iRoot], strDll);
        if (FAILED(hr))
            Print("the stand-in could not be registered (" + strRoot + "): " + Hex(hr) + "\n");
        else
        {
            std::string strSaid;
            hr = CheckInChild(strBin, strScratch, strLogs, &strSaid);
            if (hr == S_OK)
            {
                Print("stand-in registered (" + strRoot + ") and checked: CoCreateInstance returns it\n");
                return S_OK;
            }
            // The expected way under Wine, which reads no per-user classes:
            // not a finding, so it is said as what happens next.
            std::string strText = "stand-in registered (";
            strText.append(strRoot).append("), but ");
            if (hr == S_FALSE && !fLast)
                strText.append("CoCreateInstance does not read it here; registering it in this prefix's machine "
                               "classes instead\n");
            else
                strText.append("its check did not pass: ").append(strSaid.empty() ? Hex(hr) + "\n" : strSaid);
            Print(strText);
        }
        const HRESULT hrRestore = pRegistration->Restore();
        if (FAILED(hrRestore))
        {
            Print("could not put the registration back (" + Hex(hrRestore) + "); see README.txt\n");
            return hrRestore;
        }
    }
    return S_FALSE;
}

struct CTotals
{
    unsigned cPassed = 0;
    unsigned cFailed = 0;
    unsigned cSkipped = 0;
    std::vector<std::string> failures;
    std::vector<std::string> skips;
};

void RunPrograms(const std::vector<std::wstring>& names, const std::wstring& strBin, const std::wstring& strScratch,
                 const std::wstring& strLogs, const std::wstring& strFilter, CTotals* pTotals)
{
    for (const std::wstring& strName : names)
    {
        if (g_fStopRequested)
        {
            pTotals->failures.push_back("the run was interrupted before " + Narrow(strName) + "\n");
            ++pTotals->cFailed;
            return;
        }
        std::wstring strArguments = L"--gtest_color=no";
        if (!strFilter.empty())
            strArguments.append(L" \"--gtest_filter=").append(strFilter).append(L"\"");
        std::wstring strLog = strLogs;
        strLog.append(L"\\").append(strName).append(L".log");
        const ULONGLONG ullStart = ::GetTickCount64();
        DWORD dwExit = 0;
        std::wstring strImage = strBin;
        strImage.append(L"\\").append(strName).append(L".exe");
        const HRESULT hr = RunTestProgram(strImage, strArguments, strScratch, strLog, kProgramTimeoutMs, &dwExit);
        std::string strOutput;
        ReadText(strLog, &strOutput);
        CGtestCounts counts;
        if (FAILED(hr))
        {
            counts = CountGtestOutput(Narrow(strName), strOutput, static_cast<DWORD>(hr));
            counts.failures.insert(counts.failures.begin(), Narrow(strName) + ": did not run to its end (" + Hex(hr) +
                                                                 ")\n");
        }
        else
            counts = CountGtestOutput(Narrow(strName), strOutput, dwExit);
        const ULONGLONG ullSeconds = (::GetTickCount64() - ullStart + 500) / 1000;
        Print(Narrow(strName) + ": " + std::to_string(counts.cPassed) + " passed, " + std::to_string(counts.cFailed) +
              " failed, " + std::to_string(counts.cSkipped) + " skipped (" + std::to_string(ullSeconds) + " s)\n");
        pTotals->cPassed += counts.cPassed;
        pTotals->cFailed += counts.cFailed;
        pTotals->cSkipped += counts.cSkipped;
        pTotals->failures.insert(pTotals->failures.end(), counts.failures.begin(), counts.failures.end());
        pTotals->skips.insert(pTotals->skips.end(), counts.skips.begin(), counts.skips.end());
    }
}

//! strNoneRan: why a run with no test at all failed ("" when nothing was
//! meant to run, as in a run refused before its tests).
int Finish(const CTotals& totals, const std::string& strNoneRan = std::string())
{
    for (const std::string& strSkip : totals.skips)
        Print("SKIPPED " + strSkip);
    for (const std::string& strFailure : totals.failures)
        Print("FAILED " + strFailure);
    // A filter that matches nothing (a typing error, a renamed test) checks
    // nothing: that is no pass.
    const bool fNoneRan = !strNoneRan.empty() && totals.cPassed + totals.cFailed + totals.cSkipped == 0;
    Print(std::to_string(totals.cPassed) + " passed, " + std::to_string(totals.cFailed) + " failed, " +
          std::to_string(totals.cSkipped) + " skipped" + (fNoneRan ? ": " + strNoneRan : std::string()) + "\n");
    return totals.cFailed == 0 && !fNoneRan ? kExitPassed : kExitFailed;
}

std::string NoTestText(const std::wstring& strFilter)
{
    return strFilter.empty() ? "no test ran" : "no test matched the filter \"" + Narrow(strFilter) + "\"";
}

std::wstring VariableOr(const wchar_t* pszName, const std::wstring& strDefault)
{
    wchar_t sz[MAX_PATH];
    const DWORD cch = ::GetEnvironmentVariableW(pszName, sz, MAX_PATH);
    return cch > 0 && cch < MAX_PATH ? std::wstring(sz, cch) : strDefault;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    COptions options;
    if (!ParseOptions(argc, argv, &options))
    {
        fputs("usage: run-tests.cmd [--filter PATTERN] [--real-firewall | --cleanup]\n", stderr);
        return kExitUsage;
    }
    if (!options.strCheckScratch.empty())
    {
        std::wstring strWhat;
        const HRESULT hr = CheckStandinInPlace(options.strCheckScratch, &strWhat);
        // The number only where something failed: S_FALSE is an answer.
        Print("stand-in check: " + Narrow(strWhat) + (FAILED(hr) ? " (" + Hex(hr) + ")" : std::string()) + "\n");
        return hr == S_OK ? kExitPassed : kExitFailed;
    }

    const std::wstring strBin = ModuleFolder();
    const std::wstring strRoot = strBin.substr(0, strBin.find_last_of(L'\\'));
    const std::wstring strScratch = VariableOr(L"EXCLFW_TEST_SCRATCH", strRoot + L"\\scratch");
    const std::wstring strLogs = strRoot + L"\\logs";
    const std::wstring strBackup = strRoot + L"\\standin-registration.backup";
    // Existing folders are fine; a folder that cannot be made shows as the
    // first log or state file that cannot be written.
    ::CreateDirectoryW(strScratch.c_str(), nullptr);
    ::CreateDirectoryW(strLogs.c_str(), nullptr);
    if (!::SetEnvironmentVariableW(L"EXCLFW_TEST_BIN", strBin.c_str()) ||
        !::SetEnvironmentVariableW(L"EXCLFW_TEST_SCRATCH", strScratch.c_str()))
    {
        Print("cannot set the test programs' variables\n");
        return kExitFailed;
    }
    // Handled (TRUE) until the registration is back; a failure only loses that.
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    const HRESULT hrLeft = CStandinRegistration::RestoreFromBackup(strBackup);
    if (hrLeft == S_OK)
        Print("put back the firewall class registration that a run ended half-way had replaced\n");
    else if (FAILED(hrLeft))
    {
        Print("a run ended half-way left " + Narrow(strBackup) + ", and it could not be put back (" + Hex(hrLeft) +
              "): see README.txt to undo it by hand\n");
        return kExitFailed;
    }
    if (options.fCleanupOnly)
        return kExitPassed;

    std::vector<std::wstring> names;
    if (!ReadProgramList(strBin + L"\\test-programs.txt", &names))
    {
        Print("cannot read " + Narrow(strBin) + "\\test-programs.txt\n");
        return kExitFailed;
    }
    CTotals totals;
    if (options.fRealFirewall)
    {
        // The tests check elevation and the absence of the stand-in themselves.
        ::SetEnvironmentVariableW(L"EXCLFW_TEST_REAL_FIREWALL", L"1");
        RunPrograms({kRealFirewallProgram}, strBin, strScratch, strLogs, options.strFilter, &totals);
        return Finish(totals, NoTestText(options.strFilter));
    }
    std::vector<std::wstring> standinPrograms;
    for (const std::wstring& strName : names)
    {
        if (strName != kRealFirewallProgram)
            standinPrograms.push_back(strName);
    }

    CStandinRegistration registration(strBackup);
    const HRESULT hrPlace = PutStandinInPlace(&registration, strBin, strScratch, strLogs);
    if (hrPlace != S_OK)
    {
        Print("refused: the firewall policy object that CoCreateInstance returns is not the stand-in, so the "
              "stand-in's tests would run against this machine's real firewall. Run unelevated (an elevated "
              "process ignores per-user classes on some versions), or see README.txt.\n");
        totals.failures.emplace_back("the stand-in could not be put in place: no test ran\n");
        ++totals.cFailed;
        return Finish(totals);
    }
    RunPrograms(standinPrograms, strBin, strScratch, strLogs, options.strFilter, &totals);
    const HRESULT hrRestore = registration.Restore();
    if (FAILED(hrRestore))
    {
        totals.failures.push_back("the firewall class registration could not be put back (" + Hex(hrRestore) +
                                  "): " + Narrow(strBackup) + " holds it; see README.txt\n");
        ++totals.cFailed;
    }
    else
        Print("stand-in removed, registration as before\n");
    return Finish(totals, NoTestText(options.strFilter));
}
