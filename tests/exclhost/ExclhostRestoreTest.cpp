// The restore, through the library and exclctl, with records of made-up
// adapters: what it takes out (only what the record holds, only the tool's
// when one is named), what it keeps (a failed or pending step's record, the
// entries nobody recorded, a name another record holds), and the record's
// folder it removes only once nothing is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"
#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "Scratch.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
constexpr wchar_t kLanAdapter[] = L"{0BADF00D-0000-4000-8000-00000000000A}";
constexpr wchar_t kWanAdapter[] = L"{0BADF00D-0000-4000-8000-00000000000B}";
constexpr long kBoth = Contract::kPublic | Contract::kPrivate;

CAdapterRecord Made(const wchar_t* pszGuid, const wchar_t* pszName, LONG lHeld, const wchar_t* pszTool)
{
    CAdapterRecord record;
    record.strAdapterGuid = pszGuid;
    record.strName = pszName;
    record.lProfilesAdded = lHeld;
    record.ullTimeSet = 133000000000000000ull;
    record.strTool = pszTool;
    return record;
}

void SaveRecords(const CHostFolder& host, const std::vector<CAdapterRecord>& records)
{
    std::wstring strPath;
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK);
    ASSERT_EQ(strPath, host.RecordFile());
    ASSERT_EQ(AdapterRecord::Save(strPath, records), S_OK);
}

// The record as "name held" words, for a whole-record comparison.
std::vector<std::wstring> Held(const CHostFolder& host)
{
    std::vector<CAdapterRecord> records;
    EXPECT_EQ(AdapterRecord::Load(host.RecordFile(), &records), S_OK);
    std::vector<std::wstring> words;
    words.reserve(records.size());
    for (const CAdapterRecord& record : records)
        words.push_back(record.strName + L" " + std::to_wstring(record.lProfilesAdded) + L"/" +
                        std::to_wstring(record.lProfilesAdding | record.lProfilesRemoving));
    return words;
}

struct CRestoreOut
{
    HRESULT hr = E_FAIL;
    bool fResult = false;
    HRESULT hrRecord = E_FAIL;
    HRESULT hrFolder = E_FAIL;
    DWORD cLeft = 0xFFFFFFFF;
    std::vector<EXCLHOST_RESTORE_STEP> steps;
};

CRestoreOut Restore(const CHostFolder& host, DWORD dwFlags, const wchar_t* pszTool = nullptr)
{
    EXCLHOST_RESTORE_OPTIONS options = EXCLHOST_RESTORE_OPTIONS_INIT;
    options.dwFlags = dwFlags;
    options.pszTool = pszTool;
    EXCLHOST_RESTORE_RESULT* pResult = nullptr;
    CRestoreOut out;
    out.hr = ExclHostRestore(host.Exclset().c_str(), &options, &pResult);
    if (pResult)
    {
        EXPECT_EQ(pResult->cbSize, sizeof(EXCLHOST_RESTORE_RESULT));
        out.fResult = true;
        out.hrRecord = pResult->hrRecord;
        out.hrFolder = pResult->hrFolder;
        out.cLeft = pResult->cLeft;
        out.steps.assign(pResult->pSteps, pResult->pSteps + pResult->cSteps);
    }
    ExclHostFreeRestore(pResult);
    return out;
}

std::vector<std::wstring> Names(const CHostFolder& host, long lProfile)
{
    return host.Names(lProfile);
}

void SetCurrent(const CHostFolder& host, long lMask)
{
    Standin::CState state = host.Standin().State();
    state.lMask = lMask;
    host.Standin().SetState(state);
}

std::wstring RecordFolder(const CHostFolder& host)
{
    const std::wstring strFile = host.RecordFile();
    return strFile.substr(0, strFile.find_last_of(L'\\'));
}

using Words = std::vector<std::wstring>;
} // namespace

// A tool's records go, and only theirs: their names out of the profiles
// they hold, the entry made by hand and another tool's untouched; the
// what-if before it changes nothing; the restore of the rest empties the
// record; a second one with nothing recorded does nothing at all.
TEST(ExclhostRestoreTest, TakesBackOnlyWhatTheRecordHoldsForTheTool)
{
    CHostFolder host;
    host.SetLists({L"by hand", L"Office LAN", L"Uplink"}, {L"Office LAN", L"by hand"}, {});
    SaveRecords(host, {Made(kLanAdapter, L"Office LAN", kBoth, L"Host.exe"),
                       Made(kWanAdapter, L"Uplink", Contract::kPublic, L"exclctl.exe")});

    const CRestoreOut whatIf = Restore(host, EXCLHOST_RESTORE_WHAT_IF, L"host.EXE");
    ASSERT_EQ(whatIf.hr, S_OK);
    ASSERT_EQ(whatIf.steps.size(), 1u);
    EXPECT_EQ(whatIf.steps[0].aRemoved[0].dwChange, EXCLHOST_CHANGE_REMOVED) << "public would lose it";
    EXPECT_EQ(whatIf.cLeft, 1u);
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"by hand", L"Office LAN", L"Uplink"}));
    EXPECT_EQ(Held(host), (Words{L"Office LAN 6/0", L"Uplink 4/0"}));
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);

    const CRestoreOut tools = Restore(host, 0, L"host.EXE");
    ASSERT_EQ(tools.hr, S_OK);
    EXPECT_EQ(tools.hrRecord, S_OK);
    ASSERT_EQ(tools.steps.size(), 1u);
    EXPECT_STREQ(tools.steps[0].szName, L"Office LAN");
    EXPECT_STREQ(tools.steps[0].szTool, L"Host.exe");
    EXPECT_EQ(tools.steps[0].lProfilesHeld, kBoth);
    EXPECT_EQ(tools.steps[0].aRemoved[1].dwChange, EXCLHOST_CHANGE_REMOVED);
    EXPECT_EQ(tools.cLeft, 1u);
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"by hand", L"Uplink"}));
    EXPECT_EQ(Names(host, Contract::kPrivate), (Words{L"by hand"}));
    EXPECT_EQ(Held(host), (Words{L"Uplink 4/0"}));

    const CRestoreOut rest = Restore(host, 0);
    ASSERT_EQ(rest.hr, S_OK);
    EXPECT_EQ(rest.cLeft, 0u);
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"by hand"}));
    EXPECT_TRUE(Held(host).empty());

    host.SetLists({L"by hand"}, {L"by hand"}, {});
    const CRestoreOut again = Restore(host, 0);
    EXPECT_EQ(again.hr, S_OK);
    EXPECT_EQ(again.hrRecord, S_FALSE);
    EXPECT_TRUE(again.steps.empty());
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);
    EXPECT_EQ(CheckJsonRun(RunCaptured(host.Exclctl(), L"--json restore"), 0)["records"].items.size(), 0u);
}

// A name that a record which stays (another tool's) holds in a profile
// stays there; the restored record lets go of it and is dropped.
TEST(ExclhostRestoreTest, NameAnotherRecordHoldsStaysWhereItHoldsIt)
{
    CHostFolder host;
    host.SetLists({L"Shared"}, {L"Shared"}, {});
    SaveRecords(host, {Made(kLanAdapter, L"Shared", kBoth, L"host.exe"),
                       Made(kWanAdapter, L"Shared", Contract::kPublic, L"exclctl.exe")});
    const CRestoreOut out = Restore(host, 0, L"host.exe");
    ASSERT_EQ(out.hr, S_OK);
    ASSERT_EQ(out.steps.size(), 1u);
    EXPECT_EQ(out.steps[0].lNameStays, Contract::kPublic);
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"Shared"}));
    EXPECT_EQ(Names(host, Contract::kPrivate), Words{});
    EXPECT_EQ(Held(host), (Words{L"Shared 4/0"}));
}

// A step whose set fails keeps its record, the others still go, and the
// call says so (S_FALSE; exclctl 22, the same in text and JSON).
TEST(ExclhostRestoreTest, FailedStepKeepsItsRecord)
{
    CHostFolder host;
    const auto arrange = [&host] {
        host.SetLists({L"Office LAN", L"Uplink"}, {}, {});
        SaveRecords(host, {Made(kLanAdapter, L"Office LAN", Contract::kPublic, L"host.exe"),
                           Made(kWanAdapter, L"Uplink", Contract::kPublic, L"host.exe")});
        Standin::CState state = host.Standin().State();
        state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED).Times(1));
        host.Standin().SetState(state);
    };
    arrange();
    const CRestoreOut out = Restore(host, 0);
    EXPECT_EQ(out.hr, S_FALSE);
    ASSERT_EQ(out.steps.size(), 2u);
    EXPECT_TRUE(FAILED(out.steps[0].hrStep));
    EXPECT_EQ(out.cLeft, 1u);
    EXPECT_EQ(Held(host), (Words{L"Office LAN 4/0"}));
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"Office LAN"}));

    arrange();
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json restore"), 22);
    EXPECT_EQ(json["error"]["reason"].strText, "restoreFailed");
    EXPECT_NE(json["records"].items.at(0)["hr"].strText, "0x00000000");
    arrange();
    const CCaptured text = RunCaptured(host.Exclctl(), L"restore");
    EXPECT_EQ(text.dwExit, 22u);
    EXPECT_NE(text.strOut.find("the record is kept"), std::string::npos) << text.strOut;
}

// A profile that is not current keeps the name and the record its claim
// there: pending (S_PENDING, exclctl 20); once it is current the next
// restore finishes it.
TEST(ExclhostRestoreTest, ProfileNotCurrentIsPendingUntilItIs)
{
    CHostFolder host;
    const auto arrange = [&host] {
        host.SetLists({L"Office LAN"}, {L"Office LAN"}, {});
        SaveRecords(host, {Made(kLanAdapter, L"Office LAN", kBoth, L"host.exe")});
        SetCurrent(host, Contract::kPublic);
    };
    arrange();
    const CRestoreOut first = Restore(host, 0);
    EXPECT_EQ(first.hr, EXCLHOST_S_PENDING);
    ASSERT_EQ(first.steps.size(), 1u);
    EXPECT_EQ(first.steps[0].hrStep, EXCLHOST_S_PENDING);
    EXPECT_EQ(first.steps[0].aRemoved[1].dwChange, EXCLHOST_CHANGE_NOT_CURRENT);
    EXPECT_EQ(Names(host, Contract::kPublic), Words{});
    EXPECT_EQ(Names(host, Contract::kPrivate), (Words{L"Office LAN"}));
    EXPECT_EQ(Held(host), (Words{L"Office LAN 2/0"}));

    SetCurrent(host, kBoth);
    EXPECT_EQ(Restore(host, 0).hr, S_OK);
    EXPECT_EQ(Names(host, Contract::kPrivate), Words{});
    EXPECT_TRUE(Held(host).empty());

    arrange();
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json --uninstall restore"), 20);
    EXPECT_EQ(json["error"]["reason"].strText, "reconcilePending");
    EXPECT_EQ(json["records"].items.at(0)["pendingProfiles"].items.at(0).strText, "private");
    EXPECT_FALSE(json["folder"]["removed"].fValue) << "a record is left";
    EXPECT_TRUE(FileExists(host.RecordFile()));
}

// The folder goes only when nothing is left recorded: with another tool's
// record left it stays (and says why); once empty it goes with the lock
// file, a damaged copy and a leftover ".new"; a file of anyone else's
// keeps it, and exclctl says so (22).
TEST(ExclhostRestoreTest, UninstallRemovesTheFolderOnlyWhenNothingIsLeft)
{
    CHostFolder host;
    host.SetLists({L"Office LAN", L"Uplink"}, {}, {});
    SaveRecords(host, {Made(kLanAdapter, L"Office LAN", Contract::kPublic, L"host.exe"),
                       Made(kWanAdapter, L"Uplink", Contract::kPublic, L"exclctl.exe")});
    const std::wstring strFolder = RecordFolder(host);
    ASSERT_TRUE(WriteBytes(host.RecordFile() + L".damaged-20260101T000000Z", "exclfw adapter record 9\n"));
    ASSERT_TRUE(WriteBytes(host.RecordFile() + L".new", "half"));

    const CRestoreOut whatIf = Restore(host, EXCLHOST_RESTORE_WHAT_IF | EXCLHOST_RESTORE_REMOVE_FOLDER);
    EXPECT_EQ(whatIf.hr, S_OK);
    EXPECT_EQ(whatIf.hrFolder, S_FALSE) << "a what-if removes nothing";
    EXPECT_EQ(whatIf.cLeft, 0u);
    EXPECT_TRUE(FileExists(host.RecordFile()));

    const CRestoreOut kept = Restore(host, EXCLHOST_RESTORE_REMOVE_FOLDER, L"host.exe");
    EXPECT_EQ(kept.hr, S_OK);
    EXPECT_EQ(kept.hrFolder, EXCLHOST_S_FOLDER_KEPT);
    EXPECT_EQ(kept.cLeft, 1u);
    EXPECT_TRUE(FileExists(host.RecordFile()));
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"Uplink"}));

    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json --uninstall restore"), 0);
    EXPECT_TRUE(json["folder"]["removed"].fValue);
    EXPECT_TRUE(json["uninstall"].fValue);
    EXPECT_EQ(Names(host, Contract::kPublic), Words{});
    EXPECT_EQ(::GetFileAttributesW(strFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder is gone";

    // Made again by the next set; a file of someone else's keeps it.
    host.SetLists({L"Office LAN"}, {}, {});
    SaveRecords(host, {Made(kLanAdapter, L"Office LAN", Contract::kPublic, L"host.exe")});
    ASSERT_TRUE(WriteBytes(strFolder + L"\\notes.txt", "mine"));
    const CCaptured text = RunCaptured(host.Exclctl(), L"--uninstall restore");
    EXPECT_EQ(text.dwExit, 22u) << text.strOut << text.strErr;
    EXPECT_NE(text.strOut.find("the record's folder stays"), std::string::npos) << text.strOut;
    EXPECT_TRUE(FileExists(strFolder + L"\\notes.txt"));
    EXPECT_FALSE(FileExists(host.RecordFile())) << "the record itself went: nothing is left in it";
    EXPECT_EQ(Names(host, Contract::kPublic), Words{});
}

// exclctl restore: per record its profiles in text and JSON; --tool and
// --uninstall only where they belong.
TEST(ExclhostRestoreTest, ExclctlReportsEachRecordAndItsOptions)
{
    CHostFolder host;
    host.SetLists({L"by hand", L"Office LAN"}, {}, {});
    SaveRecords(host, {Made(kLanAdapter, L"Office LAN", Contract::kPublic, L"host.exe")});
    const CCaptured whatIf = RunCaptured(host.Exclctl(), L"--what-if restore --tool HOST.exe");
    EXPECT_EQ(whatIf.dwExit, 0u) << whatIf.strErr;
    EXPECT_NE(whatIf.strOut.find("\"Office LAN\" for {0BADF00D-0000-4000-8000-00000000000A}, set by \"host.exe\""),
              std::string::npos)
        << whatIf.strOut;
    EXPECT_NE(whatIf.strOut.find("public: would be removed"), std::string::npos) << whatIf.strOut;
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json restore --tool host.exe"), 0);
    EXPECT_EQ(json["tool"].strText, "host.exe");
    EXPECT_EQ(json["records"].items.at(0)["tool"].strText, "host.exe");
    EXPECT_EQ(json["records"].items.at(0)["held"].items.at(0).strText, "public");
    EXPECT_EQ(json["records"].items.at(0)["removed"].items.at(0)["change"].strText, "removed");
    EXPECT_EQ(json["left"].strText, "0");
    EXPECT_EQ(Names(host, Contract::kPublic), (Words{L"by hand"}));
    for (const wchar_t* pszLine : {L"--tool host.exe restore", L"restore --tool", L"reconcile --tool x",
                                   L"--uninstall reconcile", L"restore --uninstall", L"restore Name"})
    {
        SCOPED_TRACE(Utf8(pszLine));
        EXPECT_EQ(RunCaptured(host.Exclctl(), pszLine).dwExit, 2u);
    }
}
