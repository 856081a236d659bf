// Where the host's locks and the record live, as no account but the ones
// that may set can reach them: the record folder's place, the move of an
// older version's record, and a host that dies while exclset is still
// suspended. What only another account can show is in tests/windows
// (ExclhostLocksAccountsTest).

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "FileSecurity.h"
#include "Platform.h"
#include "RecordFolder.h"
#include "Scratch.h"
#include "SetLock.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "UniqueRegKey.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
const CTestPath kLockHolderPath{L"exclhost_lock_holder.exe"};
const CTestPath kFakeExclsetPath{L"exclhost_fake_exclset.exe"};
constexpr DWORD kHolderEndedAsPlanned = 77;

bool MakeFolder(const std::wstring& strFolder, const wchar_t* pszSddl)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (pszSddl && !::ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, pSd.Put(),
                                                                           nullptr))
        return false;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    return ::CreateDirectoryW(strFolder.c_str(), pszSddl ? &sa : nullptr) != FALSE;
}

std::wstring RegistryProgramFiles()
{
    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put()) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t szValue[MAX_PATH] = {};
    DWORD cb = sizeof(szValue);
    if (::RegGetValueW(key.Get(), nullptr, L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, szValue, &cb) !=
        ERROR_SUCCESS)
        return std::wstring();
    return szValue;
}
} // namespace

// The machine's record folder is "<Program Files>\exclfw\record" as the
// system's registry names Program Files: no variable of the environment,
// which a process that starts a host could set, moves it.
TEST(ExclhostRecordFolderTest, TheMachinesFolderIsTheRegistrysProgramFiles)
{
    const std::wstring strProgramFiles = RegistryProgramFiles();
    ASSERT_FALSE(strProgramFiles.empty()) << "the registry names no Program Files folder";
    const CScratchDir scratch;
    const CScopedEnvironment programFiles(L"ProgramFiles", scratch.Path().c_str());
    const CScopedEnvironment programW6432(L"ProgramW6432", scratch.Path().c_str());
    const CScopedEnvironment programData(L"ProgramData", scratch.Path().c_str());
    const CScopedEnvironment systemDrive(L"SystemDrive", scratch.Path().c_str());
    std::wstring strFolder;
    ASSERT_EQ(RecordFolder::DefaultPath(&strFolder), S_OK);
    EXPECT_EQ(strFolder, strProgramFiles + L"\\exclfw\\record");
}

// A record an older version left in its protected folder is moved into the
// new folder once, when that has none, so that an upgrade forgets no
// exclusion; nothing else is ever moved.
TEST(ExclhostRecordFolderTest, AnOlderVersionsRecordIsMovedInOnce)
{
    const std::string strOld = "the old record\n";
    const std::string strNew = "the new record\n";
    struct CCase
    {
        const char* pszWhat;
        const wchar_t* pszOldFolderSddl; // null: as the platform makes it
        const std::string* pstrExpected; // the new folder's record after, or none
        HRESULT hrExpected;
        bool fOldRecord;
        bool fNewRecord;
    };
    // Under Wine every folder reads as its Unix mode (owner: the user), so
    // an old folder is protected only on Windows, where it is made so.
    const bool fWine = IsWine();
    const CCase cases[] = {
        {"an old record, no new one", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)",
         fWine ? nullptr : &strOld, fWine ? S_FALSE : S_OK, true, false},
        {"both: the new one stays", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", &strNew, S_FALSE, true, true},
        {"no old record", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", nullptr, S_FALSE, false, false},
        {"an old folder Users may write", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)", nullptr, S_FALSE, true, false},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.pszWhat);
        const CScratchDir scratch;
        const std::wstring strOldFolder = scratch.File(L"old");
        const std::wstring strNewFolder = scratch.File(L"new");
        ASSERT_TRUE(MakeFolder(strOldFolder, fWine ? nullptr : test.pszOldFolderSddl));
        ASSERT_TRUE(MakeFolder(strNewFolder, fWine ? nullptr : RecordFolder::kSecurityDescriptor));
        if (test.fOldRecord)
        {
            ASSERT_TRUE(WriteBytes(RecordFolder::RecordIn(strOldFolder), strOld));
        }
        if (test.fNewRecord)
        {
            ASSERT_TRUE(WriteBytes(RecordFolder::RecordIn(strNewFolder), strNew));
        }
        EXPECT_EQ(RecordFolder::MoveLegacyRecord(strOldFolder, strNewFolder), test.hrExpected);
        std::string strFound;
        const bool fFound = ReadBytes(RecordFolder::RecordIn(strNewFolder), &strFound);
        EXPECT_EQ(fFound, test.pstrExpected != nullptr);
        if (fFound && test.pstrExpected)
        {
            EXPECT_EQ(strFound, *test.pstrExpected);
        }
        EXPECT_EQ(FileExists(RecordFolder::RecordIn(strOldFolder)), test.fOldRecord && test.hrExpected != S_OK);
        if (test.hrExpected == S_OK && !fWine)
        {
            // A copy made in the new folder: its DACL, not the old one's Users read.
            EXPECT_EQ(DaclOf(RecordFolder::RecordIn(strNewFolder)).find(L"BU"), std::wstring::npos);
        }
    }
}

// A host that dies after exclset was started suspended and before it was let
// run leaves no suspended exclset behind: it would hold the folder's lock
// for good, and every later set of that folder would time out.
TEST(ExclhostProgramStartTest, AHostThatDiesBeforeTheResumeLeavesNothingSuspended)
{
    const CScratchDir scratch;
    const std::wstring strPidFile = scratch.File(L"pid.txt");
    CChildProcess host;
    ASSERT_TRUE(host.Start(kLockHolderPath, L"lock_holder start-and-die \"" + std::wstring(kFakeExclsetPath) +
                                                L"\" \"" + scratch.Path() + L"\" \"" + strPidFile + L"\""))
        << ::GetLastError();
    ASSERT_EQ(host.Wait(30000), kHolderEndedAsPlanned) << "the host did not die where it was to";
    std::string strPid;
    ASSERT_TRUE(ReadBytes(strPidFile, &strPid));
    const DWORD dwPid = static_cast<DWORD>(std::stoul(strPid));
    const CUniqueHandle hStarted(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, dwPid));
    if (hStarted)
    {
        const DWORD dwWait = ::WaitForSingleObject(hStarted.Get(), 10000);
        EXPECT_EQ(dwWait, static_cast<DWORD>(WAIT_OBJECT_0)) << "the program the host started outlived it";
        if (dwWait != WAIT_OBJECT_0)
            ::TerminateProcess(hStarted.Get(), 1); // the test's own leftover, by its handle
    }
    CSetLock lock;
    DWORD dwWin32Error = 0;
    EXPECT_EQ(lock.Acquire(scratch.Path(), 5000, &dwWin32Error), S_OK) << "the folder's lock is still held";
}
