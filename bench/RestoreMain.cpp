// bench_restore: what the restore costs per record. ExclHostRestore of 100
// recorded exclusions (each name in two current profiles, each record's
// removal one exclset run within its profiles, the record written ahead of
// and after it) against 100 plain ons through ExclHostSetFirewall of names
// that no record holds (one exclset run each, the record only loaded), on
// the same lists. The two take turns round by round, who goes first turns
// too; the figure is the restore's time per record over an on's.
//
//   bench_restore [rounds]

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
#include "Scratch.h"
#include "StandinScratch.h"
#include "TestPaths.h"
#include "exclhost.h"

namespace
{
constexpr size_t kRecords = 100;
constexpr long kMask = NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE;

// The record as the library writes it (version 2): one line per name, held
// in both profiles, made by this program.
bool WriteRecord(const std::wstring& strPath, const std::vector<std::wstring>& names)
{
    FILE* pFile = _wfopen(strPath.c_str(), L"wb");
    if (!pFile)
        return false;
    bool fWritten = fputs("exclfw adapter record 2\n", pFile) >= 0;
    for (size_t i = 0; fWritten && i < names.size(); ++i)
    {
        const std::string strName(names[i].begin(), names[i].end()); // ASCII names
        fWritten = fprintf(pFile, "{0BE4C400-0000-4000-8000-%012zX}\t%ld\t0\t0\t133000000000000000\tbench_restore.exe\t%s\n",
                           i, kMask, strName.c_str()) > 0;
    }
    return fclose(pFile) == 0 && fWritten;
}

//! One restore of every record; its time in *pdSeconds.
bool RestoreAll(const std::wstring& strExclset, double* pdSeconds)
{
    EXCLHOST_RESTORE_RESULT* pResult = nullptr;
    const double dStart = BenchNow();
    const HRESULT hr = ExclHostRestore(strExclset.c_str(), nullptr, &pResult);
    *pdSeconds = BenchNow() - dStart;
    const bool fDone = hr == S_OK && pResult && pResult->cSteps == kRecords && pResult->cLeft == 0;
    ExclHostFreeRestore(pResult);
    if (!fDone)
        BenchTable::Note(L"the restore did not take every record back (0x%08lX)", static_cast<unsigned long>(hr));
    return fDone;
}

//! One plain on for each name; their time in *pdSeconds.
bool OnEach(const std::wstring& strExclset, const std::vector<std::wstring>& names, double* pdSeconds)
{
    const double dStart = BenchNow();
    for (const std::wstring& strName : names)
    {
        const HRESULT hr = ExclHostSetFirewall(strExclset.c_str(), strName.c_str(), TRUE, nullptr, nullptr);
        if (hr != S_OK)
        {
            BenchTable::Note(L"an on failed (0x%08lX)", static_cast<unsigned long>(hr));
            return false;
        }
    }
    *pdSeconds = BenchNow() - dStart;
    return true;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cRounds = 0;
    if (!CountArgument(argc, argv, 1, 3, 1, &cRounds))
        return UsageError(L"bench_restore [rounds]");

    CScratchDir scratch;
    const std::wstring strExclset = scratch.Path() + L"\\exclset.exe";
    if (!CopyProgram(kExclsetPath, strExclset))
    {
        BenchTable::Note(L"cannot copy exclset into %s (error %lu)", scratch.Path().c_str(), ::GetLastError());
        return 1;
    }
    // The bench's own record folder, made by the library with its DACL.
    const std::wstring strRecordDir = scratch.Path() + L"\\record";
    EXCLHOST_RECORD* pRecord = nullptr;
    if (!::SetEnvironmentVariableW(L"EXCLFW_RECORD_DIR", strRecordDir.c_str()) ||
        FAILED(ExclHostReadRecord(&pRecord)))
    {
        BenchTable::Note(L"cannot make the record folder %s", strRecordDir.c_str());
        return 1;
    }
    ExclHostFreeRecord(pRecord);
    const std::wstring strRecord = strRecordDir + L"\\adapter-record.txt";
    const std::vector<std::wstring> names = BenchNames(L"Bench Restore", kRecords);
    CStandinScratch standin(scratch.Path() + L"\\firewall.state", EStandinMode::File);

    CSamples restores;
    CSamples ons;
    bool fOk = true;
    for (int i = 0; fOk && i < cRounds; ++i)
    {
        for (int j = 0; fOk && j < 2; ++j)
        {
            const bool fRestore = (i + j) % 2 == 0;
            standin.SetState(BenchState(kMask, names));
            double dSeconds = 0.0;
            fOk = fRestore ? WriteRecord(strRecord, names) && RestoreAll(strExclset, &dSeconds)
                           : OnEach(strExclset, names, &dSeconds);
            if (fOk)
                (fRestore ? restores : ons).Add(dSeconds * 1e3 / kRecords);
        }
    }
    if (!fOk)
    {
        BenchTable::Note(L"a run failed; no figures");
        return 1;
    }
    const std::wstring strRuns = BenchTable::Format(L"%zu names, %u rounds", kRecords,
                                                    static_cast<unsigned>(restores.Count()));
    BenchTable::Row(L"per name, ms", (L"plain on (ExclHostSetFirewall), " + strRuns).c_str(), ons, 1, L"baseline");
    BenchTable::Row(L"per name, ms", (L"restore (ExclHostRestore), per record, " + strRuns).c_str(), restores, 1,
                    BenchTable::Ratio(PerRoundRatios(restores, ons), 2, L"rounds") + L", " +
                        BenchTable::Difference(PerRoundDifferences(restores, ons), L"ms", 1, L"rounds"));
    return 0;
}
