// What exclctl says when something goes wrong: each message says what
// happened, to which file, in words, and each code once.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AdapterRecord.h"
#include "ChildProcess.h"
#include "Contract.h"
#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "MachineConnections.h"
#include "Platform.h"
#include "RecordFolder.h"
#include "RecordPlace.h"
#include "Scratch.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the record's internals, to lay out a record

namespace
{
constexpr wchar_t kGoneAdapter[] = L"{0BADF00D-0000-4000-8000-000000000001}";

size_t Count(const std::string& strText, const std::string& strPart)
{
    size_t c = 0;
    for (size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1))
        ++c;
    return c;
}

std::string FirstLine(const std::string& str)
{
    return str.substr(0, str.find('\n') + 1);
}

void SaveRecord(const std::wstring& strName)
{
    CAdapterRecord record;
    record.strAdapterGuid = kGoneAdapter;
    record.strName = strName;
    record.lProfilesAdded = Contract::kPublic;
    record.ullTimeSet = 133000000000000000ull;
    record.strTool = L"host.exe";
    std::wstring strPath;
    ASSERT_EQ(AdapterRecord::Path(&strPath), S_OK);
    ASSERT_EQ(AdapterRecord::Save(strPath, {record}), S_OK);
}

void FailPuts(const CHostFolder& host)
{
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
}
} // namespace

// An option in the wrong place or a value of the wrong form is a usage error
// that says what the line needs; nothing runs.
TEST(ExclctlTextsTest, AnAdapterOptionSaysWhereItGoesAndWhatItTakes)
{
    CHostFolder host;
    const struct
    {
        std::wstring strArgs;
        std::string strFirstLine;
    } kCases[] = {
        {L"--adapter {00000004-0000-0000-0000-4E6574446576} off",
         "exclctl: option \"--adapter\" follows the command, in place of the name: exclctl off --adapter {GUID}\n"},
        {L"off --adapter 00000004-0000-0000-0000-4E6574446576",
         "exclctl: option \"--adapter\": \"00000004-0000-0000-0000-4E6574446576\" is no adapter GUID: it is written "
         "in braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (as connections shows it)\n"},
        {L"on --adapter eth0",
         "exclctl: option \"--adapter\": \"eth0\" is no adapter GUID: it is written in braces, "
         "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (as connections shows it)\n"},
        {L"off --adapter {0000000G-0000-0000-0000-4E6574446576}",
         "exclctl: option \"--adapter\": \"{0000000G-0000-0000-0000-4E6574446576}\" is no adapter GUID: it is "
         "written in braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (as connections shows it)\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Utf8(c.strArgs));
        host.SetLists({}, {}, {});
        const CCaptured run = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(run.dwExit, 2u) << run.strErr;
        EXPECT_EQ(FirstLine(run.strErr), c.strFirstLine);
        EXPECT_EQ(host.Standin().Log(), std::vector<std::wstring>());
    }
}

// The library refuses a string of no GUID's form as the caller's mistake,
// never as an adapter the machine lacks.
TEST(ExclctlTextsTest, TheLibraryRefusesAGuidOfNoGuidsForm)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const wchar_t* const kGuids[] = {
        L"eth0", L"00000004-0000-0000-0000-4E6574446576", L"{00000004-0000-0000-0000-4E6574446576",
        L"{0000000G-0000-0000-0000-4E6574446576}", L"{00000004-0000-0000-0000-4E6574446576}x", L"",
    };
    for (const wchar_t* pszGuid : kGuids)
    {
        SCOPED_TRACE(Utf8(pszGuid));
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewallForAdapter(host.Exclset().c_str(), pszGuid, FALSE, nullptr, &result),
                  EXCLHOST_E_ADAPTER_GUID_INVALID);
        EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
    }
    EXPECT_FALSE(FileExists(host.NameFile()));
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);
    wchar_t szText[256] = {};
    ASSERT_EQ(ExclHostFormatError(EXCLHOST_E_ADAPTER_GUID_INVALID, szText, 256), S_OK);
    EXPECT_EQ(std::wstring(szText).rfind(L"The adapter GUID is not of the form", 0), 0u) << szText;
}

// /? lists every form a command takes and every command an option is for.
TEST(ExclctlTextsTest, TheHelpListsTheAdapterFormAndWhatIfForReconcile)
{
    CHostFolder host;
    const CCaptured run = RunCaptured(host.Exclctl(), L"/?");
    ASSERT_EQ(run.dwExit, 0u);
    EXPECT_NE(run.strOut.find("\n  off --adapter {GUID} "), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("\n  on --adapter {GUID} "), std::string::npos) << run.strOut;
    const size_t iWhatIf = run.strOut.find("\n  --what-if ");
    ASSERT_NE(iWhatIf, std::string::npos) << run.strOut;
    const std::string strWhatIf = FirstLine(run.strOut.substr(iWhatIf + 1));
    EXPECT_NE(strWhatIf.find("reconcile"), std::string::npos) << strWhatIf;
    EXPECT_NE(run.strOut.find("\n  --adapter {GUID} "), std::string::npos) << run.strOut;
}

// A set that meets the record's lock held says that lock, not exclset's.
TEST(ExclctlTextsTest, AWaitNamesTheLockThatIsHeld)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    ASSERT_EQ(RunCaptured(host.Exclctl(), L"off M").dwExit, 0u); // the record's folder, as the library makes it
    HANDLE hLock = ::CreateFileW((host.RecordFile() + L".lock").c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE) << ::GetLastError();
    std::thread release([hLock] {
        ::Sleep(1500);
        ::CloseHandle(hLock);
    });
    const CCaptured run = RunCaptured(host.Exclctl(), L"off N");
    release.join();
    EXPECT_EQ(run.dwExit, 0u) << run.strErr;
    EXPECT_NE(run.strErr.find("exclctl: waiting for the record lock \""), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find("\\record\\adapter-record.txt.lock\""), std::string::npos) << run.strErr;
    EXPECT_EQ(run.strErr.find("exclset.lock"), std::string::npos) << run.strErr;
}

// exclset's exit status 1 is all that is known of why it failed: the text
// says that, and each list as read after the run, no more.
TEST(ExclctlTextsTest, AFailedSetSaysWhatIsKnown)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    FailPuts(host);
    const CCaptured run = RunCaptured(host.Exclctl(), L"off N");
    EXPECT_EQ(run.dwExit, 4u) << run.strErr;
    EXPECT_NE(run.strErr.find("cannot switch the firewall off for \"N\": exclset failed (exit status 1"),
              std::string::npos)
        << run.strErr;
    EXPECT_EQ(run.strErr.find("could not read or write a firewall list"), std::string::npos) << run.strErr;
    EXPECT_EQ(Count(run.strErr, "0xA0040205"), 1u) << run.strErr;
    EXPECT_NE(run.strOut.find("  public: unchanged: read after the run, it is still not as asked\n"),
              std::string::npos)
        << run.strOut;
    EXPECT_EQ(run.strOut.find("could not be written"), std::string::npos) << run.strOut;
}

// A damaged record is named by its file and its line, and a reconcile that
// could not read it shows no "nothing to do".
TEST(ExclctlTextsTest, ADamagedRecordIsNamedByFileAndLine)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    ASSERT_EQ(RunCaptured(host.Exclctl(), L"off M").dwExit, 0u);
    ASSERT_TRUE(WriteBytes(host.RecordFile(), "exclfw adapter record 9\n"));
    const std::string strNamed = "the record \"" + Utf8(host.RecordFile()) + "\" is damaged: line 1: a version";
    for (const wchar_t* pszArgs : {L"off N", L"reconcile", L"--what-if reconcile"})
    {
        SCOPED_TRACE(Utf8(pszArgs));
        const CCaptured run = RunCaptured(host.Exclctl(), pszArgs);
        EXPECT_EQ(run.dwExit, 18u) << run.strErr;
        EXPECT_NE(run.strErr.find(strNamed), std::string::npos) << run.strErr;
        EXPECT_EQ(run.strOut.find("nothing to do"), std::string::npos) << run.strOut;
    }
}

// A record folder that cannot be reached is named: every set and reconcile
// fails on it, and "Path not found" alone says not which path.
TEST(ExclctlTextsTest, AnUnreachableRecordFolderIsNamed)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const std::wstring strFolder = host.Scratch().File(L"no\\such\\record");
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strFolder.c_str());
    const std::string strNamed = "the record's folder \"" + Utf8(strFolder) + "\" cannot be reached";
    const struct
    {
        const wchar_t* pszArgs;
        DWORD dwExit;
    } kCases[] = {{L"off N", 4}, {L"on --adapter {00000001-0000-0000-0000-4E6574446576}", 4}, {L"reconcile", 17}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Utf8(c.pszArgs));
        const CCaptured run = RunCaptured(host.Exclctl(), c.pszArgs);
        EXPECT_EQ(run.dwExit, c.dwExit) << run.strErr;
        EXPECT_NE(run.strErr.find(strNamed), std::string::npos) << run.strErr;
        EXPECT_EQ(run.strOut.find("nothing to do"), std::string::npos) << run.strOut;
    }
    EXPECT_EQ(CountLines(host.Standin().Log(), L"put"), 0u);
}

// A what-if touches no record, so its failure is never put on the record's
// folder, even one that does not exist: an unreadable list is what it says.
TEST(ExclctlTextsTest, AWhatIfFailureIsNotPutOnTheRecordFolder)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", host.Scratch().File(L"no\\such\\record").c_str());
    const CCaptured run = RunCaptured(host.Exclctl(), L"--what-if off N");
    EXPECT_EQ(run.dwExit, 4u) << run.strErr;
    EXPECT_EQ(run.strErr.find("record"), std::string::npos) << run.strErr;
    EXPECT_NE(run.strOut.find("public: the list could not be read"), std::string::npos) << run.strOut;
}

// Without EXCLFW_RECORD_DIR, the folder exclctl names (in a wait for the
// record's lock, a folder that cannot be reached) is the one the library
// uses: the machine's, not where an older version kept the record.
TEST(ExclctlTextsTest, TheRecordFolderNamedIsTheLibrarys)
{
    const CScopedEnvironment noFolder(L"EXCLFW_RECORD_DIR", nullptr);
    std::wstring strLibrarys;
    ASSERT_EQ(ExclHostImpl::RecordFolder::DefaultPath(&strLibrarys), S_OK);
    EXPECT_EQ(Utf8(RecordFolderPath()), Utf8(strLibrarys));
    EXPECT_EQ(Utf8(RecordLockPath()), Utf8(strLibrarys + L"\\adapter-record.txt.lock"));
}

// A record folder that other accounts may write is refused with its path.
// Wine keeps no security descriptor for files, so only Windows can show it.
TEST(ExclctlTextsTest, AnUnprotectedRecordFolderIsNamed)
{
    if (IsWine())
        GTEST_SKIP() << "Wine keeps no file security descriptor; it reports one made from the Unix mode";
    CHostFolder host;
    host.SetLists({}, {}, {});
    const std::wstring strFolder = host.Scratch().File(L"weak");
    ASSERT_TRUE(::CreateDirectoryW(strFolder.c_str(), nullptr)) << ::GetLastError();
    CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strFolder.c_str());
    const CCaptured run = RunCaptured(host.Exclctl(), L"off N");
    EXPECT_EQ(run.dwExit, 4u) << run.strErr;
    EXPECT_NE(run.strErr.find("the record's folder \"" + Utf8(strFolder) + "\" is not protected"), std::string::npos)
        << run.strErr;
}

// A reconcile says each set in words, and a name another adapter took as it
// went: taken out when its step did it, not when the step failed.
TEST(ExclctlTextsTest, AReconcileSaysEachStepInWords)
{
    std::vector<CMachineConnection> connections;
    ASSERT_EQ(ListMachineConnections(&connections), S_OK);
    if (connections.empty())
        GTEST_SKIP() << "no connection here that a record's name could belong to";
    const std::wstring strTaken = connections[0].strName;
    CHostFolder host;
    const struct
    {
        const char* pszWhat;
        std::vector<std::wstring> pub;
        std::wstring strRecorded;
        bool fFailPuts;
        DWORD dwExit;
        std::string strSaid;
        std::string strNotSaid;
    } kCases[] = {
        {"already out", {}, L"Gone LAN", false, 0, "    public: old name already so, nothing to write\n",
         "alreadySo"},
        {"taken", {strTaken}, strTaken, false, 0, "; its exclusion is taken out, so the firewall is on for it\n",
         "  taken"},
        {"taken, the step failed", {strTaken}, strTaken, true, 17,
         "; its exclusion was to be taken out, but the step failed: the firewall may still be off for it\n",
         "is taken out"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists(c.pub, {}, {});
        SaveRecord(c.strRecorded);
        if (c.fFailPuts)
            FailPuts(host);
        const CCaptured run = RunCaptured(host.Exclctl(), L"reconcile");
        EXPECT_EQ(run.dwExit, c.dwExit) << run.strOut << run.strErr;
        EXPECT_NE(run.strOut.find(c.strSaid), std::string::npos) << run.strOut;
        EXPECT_EQ(run.strOut.find(c.strNotSaid), std::string::npos) << run.strOut;
    }
}

// A server that could not be started is said once, with the program, not
// on every connection's line.
TEST(ExclctlTextsTest, AMissingServerIsSaidOnce)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const CCaptured run = RunCaptured(host.Exclctl(), L"--exclprobe nothing.exe connections");
    EXPECT_EQ(run.dwExit, 6u) << run.strErr;
    EXPECT_LE(Count(run.strOut + run.strErr, "the error info names the program"), 1u) << run.strOut << run.strErr;
    EXPECT_LE(Count(run.strOut + run.strErr, "0xA0040207"), 1u) << run.strOut << run.strErr;
    EXPECT_NE(run.strErr.find("nothing.exe"), std::string::npos) << run.strErr;
}

// A code the system has no sentence for is shown once, not as "no
// description for 0x... (0x...)".
TEST(ExclctlTextsTest, ACodeIsShownOnce)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const HRESULT hrNone = static_cast<HRESULT>(0x8004DEADu);
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(Standin::ECall::Create).Profile(0).Fails(hrNone));
    host.Standin().SetState(state);
    const CCaptured run = RunCaptured(host.Exclctl(), L"show");
    EXPECT_EQ(run.dwExit, 7u) << run.strErr;
    EXPECT_EQ(Count(run.strErr, "8004DEAD"), 1u) << run.strErr;
    EXPECT_NE(run.strErr.find("(0x8004DEAD)"), std::string::npos) << run.strErr;
}
