// The record of what was set and the reconcile, through the library and
// exclctl, with records of adapters that this machine does not have (made-up
// GUIDs): what a set keeps in the record, what a reconcile takes out, and
// what neither may touch. Real adapters that come, go and are renamed are
// the namespace test's (adapters/ExclctlAdapters.sh).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"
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

// A set that was made but whose record could not be saved says so with its
// own success code, and the record keeps what it held.
TEST(ExclhostReconcileTest, RecordThatCannotBeSavedIsToldNotHidden)
{
    CHostFolder host;
    host.SetLists({L"Gone LAN"}, {}, {});
    SaveRecords(host, {Record(kGoneAdapter, L"Gone LAN", Contract::kPublic)});
    // The save's temporary file cannot be made where a folder has its name.
    ASSERT_TRUE(::CreateDirectoryW((host.RecordFile() + L".new").c_str(), nullptr));
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Gone LAN", TRUE, nullptr, &result),
              EXCLHOST_S_NOT_RECORDED);
    EXPECT_TRUE(FAILED(result.hrRecord));
    EXPECT_EQ(result.dwExitCode, 0u);
    EXPECT_EQ(Public(host), std::vector<std::wstring>{}) << "the set itself was made";
    EXPECT_EQ(Records(host).size(), 1u);
    // exclctl: a warning and its own status, the same in text and JSON.
    host.SetLists({L"Gone LAN"}, {}, {});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json on \"Gone LAN\""), 16);
    EXPECT_EQ(json["error"]["reason"].strText, "notRecorded");
    bool fWarned = false;
    for (const auto& warning : json["warnings"].items)
        fWarned = fWarned || warning["kind"].strText == "notRecorded";
    EXPECT_TRUE(fWarned);
    // A set that failed was not made: no warning says it was, whatever the
    // record's save then met.
    host.SetLists({L"Gone LAN"}, {}, {});
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
    const CJsonValue failed = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json on \"Gone LAN\""), 4);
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
