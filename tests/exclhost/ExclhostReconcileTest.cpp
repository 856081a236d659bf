// The record of what was set and the reconcile, through the library and
// exclctl, with records of adapters that this machine does not have (made-up
// GUIDs): what a set keeps in the record, what a reconcile takes out, and
// what neither may touch. Real adapters that come, go and are renamed are
// the namespace test's (adapters/ExclctlAdapters.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdapterRecord.h"
#include "ChildProcess.h"
#include "CommandLine.h"
#include "CommandTable.h"
#include "Render.h"
#include "Results.h"
#include "RecordFixture.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
constexpr wchar_t kGoneAdapter[] = L"{0BADF00D-0000-4000-8000-000000000001}";
constexpr wchar_t kOtherGoneAdapter[] = L"{0BADF00D-0000-4000-8000-000000000002}";

CAdapterRecord Record(const wchar_t* pszGuid, const wchar_t* pszName, LONG lProfiles)
{
    CAdapterRecord record;
    record.strAdapterGuid = pszGuid;
    record.strName = pszName;
    record.lProfilesAdded = lProfiles;
    record.ullTimeSet = 133000000000000000ull;
    record.strTool = L"host.exe";
    return record;
}

std::vector<CAdapterRecord> Records(const CHostFolder& host)
{
    std::vector<CAdapterRecord> records;
    EXPECT_EQ(AdapterRecord::Load(host.RecordFile(), &records), S_OK);
    return records;
}

// The record's folder made as the library makes it, then the record saved.
void SaveRecords(const CHostFolder& host, const std::vector<CAdapterRecord>& records)
{
    std::wstring strPath;
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK);
    ASSERT_EQ(strPath, host.RecordFile());
    ASSERT_EQ(AdapterRecord::Save(strPath, records), S_OK);
}

struct CReconcileOut
{
    HRESULT hr = E_FAIL;
    HRESULT hrRecord = E_FAIL;
    std::vector<EXCLHOST_RECONCILE_STEP> steps;
};

CReconcileOut Reconcile(const CHostFolder& host, DWORD dwFlags)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    options.dwFlags = dwFlags;
    EXCLHOST_RECONCILE_RESULT* pResult = nullptr;
    CReconcileOut out;
    out.hr = ExclHostReconcile(host.Exclset().c_str(), &options, &pResult);
    if (pResult)
    {
        EXPECT_EQ(pResult->cbSize, sizeof(EXCLHOST_RECONCILE_RESULT));
        out.hrRecord = pResult->hrRecord;
        out.steps.assign(pResult->pSteps, pResult->pSteps + pResult->cSteps);
    }
    ExclHostFreeReconcile(pResult);
    return out;
}

std::vector<std::wstring> Public(const CHostFolder& host)
{
    return host.Names(Contract::kPublic);
}
} // namespace

// A record whose adapter is gone: its name goes out of the lists, the record
// is dropped; the entry nobody recorded and the name another record still
// holds stay. The what-if before it changes nothing at all.
TEST(ExclhostReconcileTest, GoneAdapterTakesOnlyItsRecordedNameOut)
{
    CHostFolder host;
    host.SetLists({L"by hand", L"Gone LAN", L"Shared"}, {L"Gone LAN"}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic | Contract::kPrivate),
                       Record(kOtherGoneAdapter, L"Shared", Contract::kPublic)});

    const CReconcileOut whatIf = Reconcile(host, EXCLHOST_SET_WHAT_IF);
    ASSERT_EQ(whatIf.hr, S_OK);
    ASSERT_EQ(whatIf.steps.size(), 2u);
    EXPECT_EQ(whatIf.steps[0].dwAction, EXCLHOST_RECONCILE_REMOVE);
    EXPECT_EQ(whatIf.steps[0].aRemoved[0].dwChange, EXCLHOST_CHANGE_REMOVED) << "public would lose it";
    EXPECT_EQ(Public(host), (std::vector<std::wstring>{L"by hand", L"Gone LAN", L"Shared"}));
    EXPECT_EQ(Records(host).size(), 2u);

    const CReconcileOut done = Reconcile(host, 0);
    ASSERT_EQ(done.hr, S_OK);
    EXPECT_EQ(done.hrRecord, S_OK);
    ASSERT_EQ(done.steps.size(), 2u);
    EXPECT_STREQ(done.steps[0].szName, L"Gone LAN");
    EXPECT_STREQ(done.steps[0].szAdapterGuid, kGoneAdapter);
    EXPECT_EQ(done.steps[0].aRemoved[0].dwChange, EXCLHOST_CHANGE_REMOVED);
    EXPECT_EQ(done.steps[0].aRemoved[1].dwChange, EXCLHOST_CHANGE_REMOVED);
    EXPECT_EQ(Public(host), (std::vector<std::wstring>{L"by hand"}));
    EXPECT_EQ(host.Names(Contract::kPrivate), std::vector<std::wstring>{});
    EXPECT_TRUE(Records(host).empty());
}

// Nothing recorded: the reconcile touches no list, writes no record.
TEST(ExclhostReconcileTest, NoRecordTouchesNothing)
{
    CHostFolder host;
    host.SetLists({L"by hand"}, {L"Ethernet 2"}, {});
    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_EQ(done.hrRecord, S_FALSE);
    EXPECT_TRUE(done.steps.empty());
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);
}

// A step whose set fails keeps its record for the next reconcile, and the
// call says so (S_FALSE, the step's hrStep).
TEST(ExclhostReconcileTest, FailedStepKeepsItsRecord)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    // No exclset in the folder: the step's set cannot start.
    ASSERT_TRUE(::DeleteFileW(host.Exclset().c_str()));
    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_FALSE);
    ASSERT_EQ(done.steps.size(), 1u);
    EXPECT_EQ(done.steps[0].hrStep, EXCLHOST_E_START_FAILED);
    EXPECT_EQ(Records(host).size(), 1u);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"Gone LAN"});
}

// An on takes the name out of every record of it; an off for a name that no
// adapter has records nothing.
TEST(ExclhostReconcileTest, OnRemovesTheRecordOfItsName)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN", L"Kept LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic),
                       Record(kOtherGoneAdapter, L"Kept LAN", Contract::kPublic)});
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    ASSERT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result), S_OK);
    EXPECT_EQ(result.hrRecord, S_OK);
    EXPECT_STREQ(result.szConnection, L"Gone LAN");
    const std::vector<CAdapterRecord> records = Records(host);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].strName, L"Kept LAN");

    ASSERT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"No Such Adapter", FALSE, nullptr, &result), S_OK);
    EXPECT_EQ(result.hrRecord, S_FALSE);
    EXPECT_EQ(Records(host).size(), 1u);
}

namespace
{
// After each save of this process that replaced the record, the next
// save's temporary file cannot be made (a folder has its name): a set's
// write ahead succeeds, and the save of its outcome fails.
std::wstring g_strTempToBlock;

void BlockTheNextSave(AdapterRecord::ESaveStep step)
{
    if (step == AdapterRecord::ESaveStep::Replaced)
        ::CreateDirectoryW(g_strTempToBlock.c_str(), nullptr);
}

// exclctl run in this process, so that the save hook above applies to it.
CCaptured RunInProcess(const CHostFolder& host, const std::wstring& strArgs)
{
    std::vector<std::wstring> args = {L"--exclset", host.Exclset()};
    size_t iStart = 0;
    for (;;)
    {
        // The test's arguments hold no quotes but around one name.
        if (strArgs[iStart] == L'"')
        {
            const size_t iEnd = strArgs.find(L'"', iStart + 1);
            args.push_back(strArgs.substr(iStart + 1, iEnd - iStart - 1));
            iStart = iEnd + 1;
        }
        else
        {
            const size_t iEnd = strArgs.find(L' ', iStart);
            args.push_back(strArgs.substr(iStart, iEnd == std::wstring::npos ? std::wstring::npos : iEnd - iStart));
            iStart = iEnd == std::wstring::npos ? strArgs.size() : iEnd;
        }
        while (iStart < strArgs.size() && strArgs[iStart] == L' ')
            ++iStart;
        if (iStart >= strArgs.size())
            break;
    }
    const CCommand cmd = ParseCommandLine(args);
    const CResult result = RunCommand(cmd);
    const CRendered rendered = cmd.fJson ? RenderJson(result) : RenderText(result);
    CCaptured captured;
    captured.dwExit = static_cast<DWORD>(rendered.status);
    captured.strOut = Utf8(rendered.strOut);
    captured.strErr = Utf8(rendered.strErr);
    return captured;
}
} // namespace

// A set that was made but whose record could not be saved says so with its
// own success code, and the record keeps what it held (the removal written
// ahead: in flight, not claimed done).
TEST(ExclhostReconcileTest, RecordThatCannotBeSavedIsToldNotHidden)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    g_strTempToBlock = host.RecordFile() + L".new";
    AdapterRecord::SetSaveStepHook(BlockTheNextSave);
    struct CUnhook
    {
        ~CUnhook()
        {
            AdapterRecord::SetSaveStepHook(nullptr);
            ::RemoveDirectoryW(g_strTempToBlock.c_str());
        }
    } unhook;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result),
              EXCLHOST_S_NOT_RECORDED);
    EXPECT_TRUE(FAILED(result.hrRecord));
    EXPECT_EQ(result.dwExitCode, 0u);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{}) << "the set itself was made";
    EXPECT_EQ(Records(host).size(), 1u);
    // exclctl: a warning and its own status, the same in text and JSON.
    host.SetLists({L"Gone LAN"}, {}, {});
    AdapterRecord::SetSaveStepHook(nullptr);
    ASSERT_TRUE(::RemoveDirectoryW(g_strTempToBlock.c_str()));
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)}); // nothing in flight to settle
    AdapterRecord::SetSaveStepHook(BlockTheNextSave);
    const CJsonValue json = CheckJsonRun(RunInProcess(host, L"--json on \"Gone LAN\""), 16);
    EXPECT_EQ(json["error"]["reason"].strText, "notRecorded");
    bool fWarned = false;
    for (const auto& warning : json["warnings"].items)
        fWarned = fWarned || warning["kind"].strText == "notRecorded";
    EXPECT_TRUE(fWarned);
    // A set that failed was not made: no warning says it was, whatever the
    // record's save then met.
    host.SetLists({L"Gone LAN"}, {}, {});
    AdapterRecord::SetSaveStepHook(nullptr);
    ASSERT_TRUE(::RemoveDirectoryW(g_strTempToBlock.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND);
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)}); // nothing in flight to settle
    AdapterRecord::SetSaveStepHook(BlockTheNextSave);
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
    const CJsonValue failed = CheckJsonRun(RunInProcess(host, L"--json on \"Gone LAN\""), 4);
    for (const auto& warning : failed["warnings"].items)
        EXPECT_NE(warning["kind"].strText, "notRecorded");
}

// A damaged record stops every set and reconcile before anything is written.
TEST(ExclhostReconcileTest, DamagedRecordStopsSetsWithNothingWritten)
{
    CHostFolder host;
    host.SetLists({L"A"}, {}, {});
    SaveRecords(host, {});
    ASSERT_TRUE(WriteBytes(host.RecordFile(), "exclfw adapter record 9\n"));
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"A", TRUE, nullptr, &result), EXCLHOST_E_RECORD_DAMAGED);
    EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
    EXPECT_EQ(Reconcile(host, 0).hr, EXCLHOST_E_RECORD_DAMAGED);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"A"});
    CheckJsonRun(RunCaptured(host.Exclctl(), L"--json reconcile"), 18);
    CheckJsonRun(RunCaptured(host.Exclctl(), L"--json off B"), 18);
}

// An adapter this machine does not have is refused before anything is
// written, through the library and exclctl.
TEST(ExclhostReconcileTest, UnknownAdapterIsRefusedWithNothingWritten)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewallForAdapter(host.Exclset().c_str(), kGoneAdapter, FALSE, nullptr, &result),
              EXCLHOST_E_ADAPTER_UNKNOWN);
    EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
    EXPECT_STREQ(result.szConnection, L"");
    EXPECT_FALSE(FileExists(host.NameFile()));
    const CJsonValue json =
        CheckJsonRun(RunCaptured(host.Exclctl(), std::wstring(L"--json off --adapter ") + kGoneAdapter), 15);
    EXPECT_EQ(json["error"]["reason"].strText, "adapterUnknown");
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);
}

// exclctl reconcile: per record, the action and each profile's change, the
// same in text and JSON; the exit status 0.
TEST(ExclhostReconcileTest, ExclctlReportsEachRecordInTextAndJson)
{
    CHostFolder host;
    host.SetLists({L"by hand", L"Gone LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    const CCaptured whatIf = RunCaptured(host.Exclctl(), L"--what-if reconcile");
    EXPECT_EQ(whatIf.dwExit, 0u) << whatIf.strErr;
    EXPECT_NE(whatIf.strOut.find("\"Gone LAN\" for {0BADF00D-0000-4000-8000-000000000001}: the adapter is gone"),
              std::string::npos)
        << whatIf.strOut;
    EXPECT_NE(whatIf.strOut.find("public: old name would be removed"), std::string::npos) << whatIf.strOut;
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json reconcile"), 0);
    EXPECT_EQ(json["records"].items.at(0)["action"].strText, "remove");
    EXPECT_EQ(json["records"].items.at(0)["removed"].items.at(0)["change"].strText, "removed");
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"by hand"});
}

// exclctl's --adapter: a name beside it, a second one, or any other command
// is a usage error, and nothing runs.
TEST(ExclhostReconcileTest, AdapterOptionUsage)
{
    CHostFolder host;
    const wchar_t* const kLines[] = {
        L"off --adapter {X} Name", L"off --adapter", L"show --adapter {X}", L"off --adapter {X} --adapter {Y}",
        L"--adapter {X} off", L"--what-if query N",
    };
    for (const wchar_t* pszLine : kLines)
    {
        SCOPED_TRACE(Utf8(pszLine));
        EXPECT_EQ(RunCaptured(host.Exclctl(), pszLine).dwExit, 2u);
    }
}

namespace
{
const CTestPath kRecordWriterPath{L"exclhost_record_writer.exe"};

// An adapter this machine has, for the records that a reconcile renames.
bool RealAdapter(std::wstring* pstrGuid, std::wstring* pstrName)
{
    EXCLHOST_CONNECTIONS* pConnections = nullptr;
    if (FAILED(ExclHostListConnections(&pConnections)) || pConnections->cConnections == 0)
    {
        ExclHostFreeConnections(pConnections);
        return false;
    }
    *pstrGuid = pConnections->pConnections[0].pszAdapterGuid;
    *pstrName = pConnections->pConnections[0].pszName;
    ExclHostFreeConnections(pConnections);
    return true;
}

void SetCurrent(const CHostFolder& host, long lMask)
{
    Standin::CState state = host.Standin().State();
    state.lMask = lMask;
    host.Standin().SetState(state);
}

// The record as "guid name held/adding/removing" lines, for a whole-record comparison.
std::vector<std::wstring> Shown(const std::vector<CAdapterRecord>& records)
{
    std::vector<std::wstring> lines;
    lines.reserve(records.size());
    for (const CAdapterRecord& record : records)
        lines.push_back(record.strAdapterGuid + L" " + record.strName + L" " + std::to_wstring(record.lProfilesAdded) +
                        L"/" + std::to_wstring(record.lProfilesAdding) + L"/" +
                        std::to_wstring(record.lProfilesRemoving));
    return lines;
}

std::wstring Line(const std::wstring& strGuid, const std::wstring& strName, LONG lHeld, LONG lAdding = 0,
                  LONG lRemoving = 0)
{
    return strGuid + L" " + strName + L" " + std::to_wstring(lHeld) + L"/" + std::to_wstring(lAdding) + L"/" +
           std::to_wstring(lRemoving);
}

constexpr long kAll = Contract::kPublic | Contract::kPrivate | Contract::kDomain;
} // namespace

// A profile that is not current keeps what the record put there, and the
// record keeps its claim there: the reconcile says it is pending (S_PENDING,
// exclctl 20), and the one after it, with every profile current, finishes it.
TEST(ExclhostReconcileTest, ProfileNotCurrentIsPendingUntilItIs)
{
    std::wstring strGuid, strNow;
    if (!RealAdapter(&strGuid, &strNow))
        GTEST_SKIP() << "the platform lists no adapter here";
    CHostFolder host;
    host.SetLists({L"Gone LAN", L"Old LAN"}, {L"Gone LAN", L"Old LAN"}, {L"Gone LAN", L"Old LAN"});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", kAll), Record(strGuid.c_str(), L"Old LAN", kAll)});
    SetCurrent(host, Contract::kPublic);

    const CReconcileOut first = Reconcile(host, 0);
    EXPECT_EQ(first.hr, EXCLHOST_S_PENDING);
    ASSERT_EQ(first.steps.size(), 2u);
    EXPECT_EQ(first.steps[0].hrStep, EXCLHOST_S_PENDING);
    EXPECT_EQ(first.steps[1].hrStep, EXCLHOST_S_PENDING);
    EXPECT_EQ(first.steps[0].aRemoved[1].dwChange, EXCLHOST_CHANGE_NOT_CURRENT) << "private is pending";
    EXPECT_EQ(Public(host), std::vector<std::wstring>{strNow});
    EXPECT_EQ(host.Names(Contract::kPrivate), (std::vector<std::wstring>{L"Gone LAN", L"Old LAN"}));
    EXPECT_EQ(host.Names(Contract::kDomain), (std::vector<std::wstring>{L"Gone LAN", L"Old LAN"}));
    // The record claims only what the lists hold: the old names where they
    // still are, the new name in public alone.
    EXPECT_EQ(Shown(Records(host)),
              (std::vector<std::wstring>{Line(kGoneAdapter, L"Gone LAN", 3), Line(strGuid, L"Old LAN", 3),
                                         Line(strGuid, strNow, Contract::kPublic)}));
    // exclctl: 20, and the pending steps said in text and JSON.
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json reconcile"), 20);
    EXPECT_EQ(json["error"]["reason"].strText, "reconcilePending");
    EXPECT_TRUE(json["records"].items.at(0)["pending"].fValue);
    ASSERT_EQ(json["records"].items.at(0)["pendingProfiles"].items.size(), 2u);
    EXPECT_EQ(json["records"].items.at(0)["pendingProfiles"].items[0].strText, "private");
    EXPECT_EQ(json["records"].items.at(0)["pendingProfiles"].items[1].strText, "domain");
    const CCaptured text = RunCaptured(host.Exclctl(), L"reconcile");
    EXPECT_EQ(text.dwExit, 20u);
    EXPECT_NE(text.strOut.find("pending"), std::string::npos) << text.strOut;

    SetCurrent(host, kAll);
    const CReconcileOut second = Reconcile(host, 0);
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{strNow});
    EXPECT_EQ(host.Names(Contract::kPrivate), std::vector<std::wstring>{strNow});
    EXPECT_EQ(host.Names(Contract::kDomain), std::vector<std::wstring>{strNow});
    EXPECT_EQ(Shown(Records(host)), std::vector<std::wstring>{Line(strGuid, strNow, kAll)});
}

// An entry nobody recorded stays, even where a record holds the same name in
// other profiles: each removal acts only on the profiles the record holds.
TEST(ExclhostReconcileTest, RemovalTouchesOnlyTheProfilesTheRecordHolds)
{
    CHostFolder host;
    host.SetLists({L"lan0"}, {L"lan0"}, {L"lan0"});
    SetCurrent(host, kAll);
    SaveRecords(host, {Record(kGoneAdapter, L"lan0", Contract::kPrivate | Contract::kDomain)});
    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_OK);
    ASSERT_EQ(done.steps.size(), 1u);
    EXPECT_EQ(done.steps[0].aRemoved[0].dwChange, EXCLHOST_CHANGE_UNKNOWN) << "public is not the record's";
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"lan0"});
    EXPECT_EQ(host.Names(Contract::kPrivate), std::vector<std::wstring>{});
    EXPECT_EQ(host.Names(Contract::kDomain), std::vector<std::wstring>{});
    EXPECT_TRUE(Records(host).empty());
}

// connections calls recorded only what the record holds in that profile:
// the entry made by hand in public is no one's, the ones the set put into
// private and domain are the record's, read through ExclHostReadRecord.
TEST(ExclhostReconcileTest, ConnectionsCallsRecordedOnlyWhatTheRecordHolds)
{
    CHostFolder host;
    host.SetLists({L"lan0"}, {L"lan0"}, {L"lan0"});
    SetCurrent(host, kAll);
    CAdapterRecord inFlight = Record(kOtherGoneAdapter, L"lan1", Contract::kPublic);
    inFlight.lProfilesRemoving = Contract::kPublic;
    SaveRecords(host, {Record(kGoneAdapter, L"lan0", Contract::kPrivate | Contract::kDomain), inFlight});

    EXCLHOST_RECORD* pRecord = nullptr;
    ASSERT_EQ(ExclHostReadRecord(&pRecord), S_OK);
    ASSERT_EQ(pRecord->cbSize, sizeof(EXCLHOST_RECORD));
    ASSERT_EQ(pRecord->cbEntry, sizeof(EXCLHOST_RECORD_ENTRY));
    ASSERT_EQ(pRecord->cEntries, 2u);
    EXPECT_STREQ(pRecord->pEntries[0].szAdapterGuid, kGoneAdapter);
    EXPECT_STREQ(pRecord->pEntries[0].szName, L"lan0");
    EXPECT_EQ(pRecord->pEntries[0].lProfilesHeld, Contract::kPrivate | Contract::kDomain);
    EXPECT_EQ(pRecord->pEntries[1].lProfilesRemoving, Contract::kPublic);
    EXPECT_STREQ(pRecord->pEntries[1].szTool, L"host.exe");
    EXPECT_EQ(pRecord->pEntries[1].ftSet.dwLowDateTime, static_cast<DWORD>(133000000000000000ull));
    ExclHostFreeRecord(pRecord);

    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json connections"), 0);
    size_t cSeen = 0;
    for (const auto& entry : json["listEntries"].items)
    {
        if (entry["connection"].strText != "lan0")
            continue;
        ++cSeen;
        EXPECT_EQ(entry["recorded"].fValue, entry["profile"].strText != "public") << entry["profile"].strText;
    }
    EXPECT_EQ(cSeen, 3u);

    // A damaged record is refused, and nothing handed out.
    ASSERT_TRUE(WriteBytes(host.RecordFile(), "exclfw adapter record 2\nnot a line\n"));
    pRecord = nullptr;
    EXPECT_EQ(ExclHostReadRecord(&pRecord), EXCLHOST_E_RECORD_DAMAGED);
    EXPECT_EQ(pRecord, nullptr);
}


// A name another record still holds stays in the lists where that record
// holds it; the gone adapter's record lets go of it.
TEST(ExclhostReconcileTest, NameAnotherRecordHoldsStays)
{
    std::wstring strGuid, strNow;
    if (!RealAdapter(&strGuid, &strNow))
        GTEST_SKIP() << "the platform lists no adapter here";
    CHostFolder host;
    host.SetLists({strNow}, {strNow}, {});
    SaveRecords(host, {Record(kGoneAdapter, strNow.c_str(), Contract::kPublic | Contract::kPrivate),
                       Record(strGuid.c_str(), strNow.c_str(), Contract::kPublic)});
    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{strNow});
    EXPECT_EQ(host.Names(Contract::kPrivate), std::vector<std::wstring>{});
    EXPECT_EQ(Shown(Records(host)), std::vector<std::wstring>{Line(strGuid, strNow, Contract::kPublic)});
}

// A rename puts the new name in before it takes the old one out, and the
// record follows each change: the new name's record gains every profile it
// went into. With the second list write refused, the adapter keeps a name
// and the record says which; the next reconcile finishes it.
TEST(ExclhostReconcileTest, RenameAddsFirstAndTheRecordFollowsEachChange)
{
    std::wstring strGuid, strNow;
    if (!RealAdapter(&strGuid, &strNow))
        GTEST_SKIP() << "the platform lists no adapter here";
    CHostFolder host;
    host.SetLists({L"Old LAN"}, {L"Old LAN"}, {});
    SaveRecords(host, {Record(strGuid.c_str(), L"Old LAN", Contract::kPublic | Contract::kPrivate)});
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED).After(1).Times(1));
    host.Standin().SetState(state);

    const CReconcileOut failed = Reconcile(host, 0);
    EXPECT_EQ(failed.hr, S_FALSE);
    ASSERT_EQ(failed.steps.size(), 1u);
    EXPECT_TRUE(FAILED(failed.steps[0].hrStep));
    EXPECT_EQ(Public(host), (std::vector<std::wstring>{L"Old LAN", strNow})) << "the adapter kept a name";
    EXPECT_EQ(host.Names(Contract::kPrivate), std::vector<std::wstring>{strNow});
    EXPECT_EQ(Shown(Records(host)),
              (std::vector<std::wstring>{Line(strGuid, L"Old LAN", Contract::kPublic),
                                         Line(strGuid, strNow, Contract::kPublic | Contract::kPrivate)}));

    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{strNow});
    EXPECT_EQ(Shown(Records(host)),
              std::vector<std::wstring>{Line(strGuid, strNow, Contract::kPublic | Contract::kPrivate)});
}

// A reconcile ended after each of its saves leaves a record that says what
// the lists hold or what is in flight, never more; the next one finishes it.
TEST(ExclhostReconcileTest, ReconcileEndedAfterEachSaveIsFinishedByTheNext)
{
    std::wstring strGuid, strNow;
    if (!RealAdapter(&strGuid, &strNow))
        GTEST_SKIP() << "the platform lists no adapter here";
    // A rename's two changes, each written ahead and after: four saves.
    for (int nSave = 1; nSave <= 4; ++nSave)
    {
        SCOPED_TRACE("ended after save " + std::to_string(nSave));
        CHostFolder host;
        host.SetLists({L"Old LAN"}, {}, {});
        SaveRecords(host, {Record(strGuid.c_str(), L"Old LAN", Contract::kPublic)});
        CChildProcess writer;
        ASSERT_TRUE(writer.Start(kRecordWriterPath, L"record_writer reconcile \"" + host.Exclset() + L"\" " +
                                                        std::to_wstring(nSave)));
        ASSERT_EQ(writer.Wait(60000), kEndedAtStep);
        // The adapter has a name in public at every point, and every
        // profile the record holds a name in, the list holds it.
        const std::vector<std::wstring> pub = Public(host);
        EXPECT_FALSE(pub.empty());
        for (const CAdapterRecord& record : Records(host))
        {
            if (record.lProfilesAdded & Contract::kPublic)
            {
                EXPECT_NE(std::find(pub.begin(), pub.end(), record.strName), pub.end()) << Utf8(record.strName);
            }
        }
        const CReconcileOut done = Reconcile(host, 0);
        EXPECT_EQ(done.hr, S_OK);
        EXPECT_EQ(Public(host), std::vector<std::wstring>{strNow});
        EXPECT_EQ(Shown(Records(host)), std::vector<std::wstring>{Line(strGuid, strNow, Contract::kPublic)});
    }
}

// A reader that keeps the record's file from being replaced: a set is
// refused with nothing written (the write ahead failed), and so is each
// step of a reconcile; the lists and the record still agree.
TEST(ExclhostReconcileTest, RecordThatCannotBeReplacedRefusesTheChange)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    const CUniqueFileHandle hReader(::CreateFileW(host.RecordFile().c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                  nullptr));
    ASSERT_TRUE(hReader);
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result),
              EXCLHOST_E_RECORD_NOT_WRITTEN);
    EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
    EXPECT_TRUE(FAILED(result.hrRecord));
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"Gone LAN"});

    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_FALSE);
    ASSERT_EQ(done.steps.size(), 1u);
    EXPECT_EQ(done.steps[0].hrStep, EXCLHOST_E_RECORD_NOT_WRITTEN);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"Gone LAN"});
    EXPECT_EQ(Shown(Records(host)), std::vector<std::wstring>{Line(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    CheckJsonRun(RunCaptured(host.Exclctl(), L"--json reconcile"), 17);
}

namespace
{
// Opens the record file as a reader that keeps it from being replaced, on
// the save after the first of this process: the write ahead succeeds, the
// outcome's save fails.
std::wstring g_strBlockedRecord;
int g_cSavesSeen = 0;
HANDLE g_hBlocker = INVALID_HANDLE_VALUE;

void BlockSecondSave(AdapterRecord::ESaveStep step)
{
    if (step == AdapterRecord::ESaveStep::TempCreated && ++g_cSavesSeen == 2)
        g_hBlocker = ::CreateFileW(g_strBlockedRecord.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
}
} // namespace

// A removal written ahead whose outcome could not be saved: the record says
// "in flight" rather than that the name is still held, and the next set or
// reconcile settles it from the lists.
TEST(ExclhostReconcileTest, OutcomeNotSavedLeavesInFlightForTheNext)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN", L"Kept"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    g_strBlockedRecord = host.RecordFile();
    g_cSavesSeen = 0;
    AdapterRecord::SetSaveStepHook(BlockSecondSave);
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    const HRESULT hr = ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result);
    AdapterRecord::SetSaveStepHook(nullptr);
    ::CloseHandle(g_hBlocker);
    EXPECT_EQ(hr, EXCLHOST_S_NOT_RECORDED);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{L"Kept"});
    EXPECT_EQ(Shown(Records(host)),
              std::vector<std::wstring>{Line(kGoneAdapter, L"Gone LAN", Contract::kPublic, 0, Contract::kPublic)});
    // The next reconcile finds the removal done, and the record empty.
    const CReconcileOut done = Reconcile(host, 0);
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_TRUE(done.steps.empty());
    EXPECT_TRUE(Records(host).empty());
}

// An on that finds the name already out clears it from the record all the same.
TEST(ExclhostReconcileTest, OnThatFindsTheNameOutClearsTheRecord)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    ASSERT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result), S_OK);
    EXPECT_EQ(result.aProfiles[0].dwChange, EXCLHOST_CHANGE_ALREADY_SO);
    EXPECT_TRUE(Records(host).empty());
}
