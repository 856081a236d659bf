// bench_fence: what the administrators' fence costs a set. exclset's off, from
// CreateProcessW with the token alone to the process's end, with the machine
// policy AllowedAdapters present (a list whose one pattern, "*", allows every
// adapter, so that the run reads the policy, lists the adapters and still
// writes) against the same off with no policy (the read finds no key, nothing
// more). The two take turns, who goes first turns too; each off is followed
// by an untimed on that restores the lists. Then the rule alone in process
// (ExclFw::Fence::CheckOff), both ways. The policy is removed at the end.
//
//   bench_fence [offs per subject]

#include <windows.h>
#include <netfw.h>

#include <cstdio>

#include <string>
#include <vector>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "BenchLists.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchTable.h"
#include "ChildProcess.h"
#include "Fence.h"
#include "NameFileProtocol.h"
#include "Scratch.h"
#include "StandinScratch.h"
#include "TestPaths.h"
#include "UniqueRegKey.h"

namespace
{
constexpr int kWarmUpRounds = 4;
constexpr int kInProcessCalls = 200;
constexpr long kMask = NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE;

bool SetPolicy(bool fPresent)
{
    if (!fPresent)
    {
        const LSTATUS lStatus = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ExclFw::Fence::kPolicyKey);
        return lStatus == ERROR_SUCCESS || lStatus == ERROR_FILE_NOT_FOUND;
    }
    CUniqueRegKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ExclFw::Fence::kPolicyKey, 0, nullptr, 0,
                          KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    static const wchar_t kAll[] = L"*\0";
    return ::RegSetValueExW(key.Get(), ExclFw::Fence::kAllowedAdaptersValue, 0, REG_MULTI_SZ,
                            reinterpret_cast<const BYTE*>(kAll), sizeof(kAll)) == ERROR_SUCCESS;
}

bool WriteNameFile(const std::wstring& strPath, const std::string& strName)
{
    FILE* pFile = _wfopen(strPath.c_str(), L"wb");
    if (!pFile)
        return false;
    const bool fWritten = fputs(strName.c_str(), pFile) >= 0;
    return fclose(pFile) == 0 && fWritten;
}

//! One run of the copy; its time in *pdSeconds.
bool RunOnce(const std::wstring& strImage, const std::wstring& strNameFile, const std::string& strName, bool fOn,
             double* pdSeconds)
{
    if (!WriteNameFile(strNameFile, strName))
    {
        BenchTable::Note(L"cannot write %s", strNameFile.c_str());
        return false;
    }
    CChildProcess child;
    const double dStart = BenchNow();
    if (!child.Start(strImage, fOn ? L"1" : L"0"))
    {
        BenchTable::Note(L"cannot start %s (error %lu)", strImage.c_str(), ::GetLastError());
        return false;
    }
    const DWORD dwWait = ::WaitForSingleObject(child.Handle(), 30000);
    *pdSeconds = BenchNow() - dStart;
    return dwWait == WAIT_OBJECT_0 && AwaitExit(&child, L"exclset", 0);
}

CSamples InProcess(const std::wstring& strName, bool fPolicy)
{
    CSamples microseconds;
    if (!SetPolicy(fPolicy))
        return microseconds;
    for (int i = 0; i < kInProcessCalls; ++i)
    {
        const double dStart = BenchNow();
        const ExclFw::Fence::CDecision decision = ExclFw::Fence::CheckOff(strName.data(), strName.size());
        const double dElapsed = BenchNow() - dStart;
        if (!decision.fAllowed)
            return CSamples();
        microseconds.Add(dElapsed * 1e6);
    }
    return microseconds;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cOffs = 0;
    if (!CountArgument(argc, argv, 1, 100, 2, &cOffs))
        return UsageError(L"bench_fence [offs per subject]");

    // A connection of this machine, so that the fence allows it.
    std::vector<ExclFw::Fence::CAdapter> adapters;
    if (FAILED(ExclFw::Fence::ListAdapters(&adapters)) || adapters.empty() || adapters[0].strName.empty())
    {
        BenchTable::Note(L"no adapter to switch the firewall off for");
        return 1;
    }
    const std::wstring strName = adapters[0].strName;
    const std::string strNameA(strName.begin(), strName.end()); // Wine's names are ASCII

    CScratchDir scratch;
    const std::wstring strImage = scratch.Path() + L"\\exclset.exe";
    const std::wstring strNameFile = scratch.Path() + L"\\" + NameFileProtocol::kFileName;
    if (!CopyProgram(kExclsetPath, strImage))
    {
        BenchTable::Note(L"cannot copy exclset into %s (error %lu)", scratch.Path().c_str(), ::GetLastError());
        return 1;
    }
    CStandinScratch standin(scratch.Path() + L"\\firewall.state", EStandinMode::File);
    standin.SetState(BenchState(kMask, BenchNames(L"Bench Other", 3)));

    CSamples without;
    CSamples with;
    bool fOk = true;
    for (int i = 0; fOk && i < kWarmUpRounds + cOffs; ++i)
    {
        for (int j = 0; fOk && j < 2; ++j)
        {
            const bool fPolicy = (i + j) % 2 != 0;
            double dOff = 0.0;
            double dOn = 0.0;
            fOk = SetPolicy(fPolicy) && RunOnce(strImage, strNameFile, strNameA, false, &dOff) &&
                  RunOnce(strImage, strNameFile, strNameA, true, &dOn);
            if (fOk && i >= kWarmUpRounds)
                (fPolicy ? with : without).Add(dOff * 1e3);
        }
    }
    const CSamples inProcessWithout = fOk ? InProcess(strName, false) : CSamples();
    const CSamples inProcessWith = fOk ? InProcess(strName, true) : CSamples();
    if (!SetPolicy(false))
        BenchTable::Note(L"the policy could not be removed: remove %s by hand", ExclFw::Fence::kPolicyKey);
    if (!fOk || inProcessWith.IsEmpty() || inProcessWithout.IsEmpty())
    {
        BenchTable::Note(L"a run failed or the fence refused; no figures");
        return 1;
    }

    const std::wstring strRuns = BenchTable::Format(L"%u offs", static_cast<unsigned>(without.Count()));
    BenchTable::Row(L"off, ms", (L"no policy, " + strRuns).c_str(), without, 1, L"baseline");
    BenchTable::Row(L"off, ms", (L"policy present (adapter lookup), " + strRuns).c_str(), with, 1,
                    BenchTable::Ratio(PerRoundRatios(with, without), 2, L"offs") + L", " +
                        BenchTable::Difference(PerRoundDifferences(with, without), L"ms", 1, L"offs"));
    const std::wstring strCalls = BenchTable::Format(L"%d calls", kInProcessCalls);
    BenchTable::Row(L"fence decision alone, us", (L"no policy, " + strCalls).c_str(), inProcessWithout, 1,
                    L"baseline");
    BenchTable::Row(L"fence decision alone, us", (L"policy present, " + strCalls).c_str(), inProcessWith, 1,
                    BenchTable::Ratio(PerRoundRatios(inProcessWith, inProcessWithout), 1, L"calls"));
    return 0;
}
