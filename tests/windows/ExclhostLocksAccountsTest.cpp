// What another, unprivileged account can do to the machine's locks and the
// record: every lock lives where only the accounts that may set can create,
// open or hold it. The mutexes are in the product's private namespace, whose
// boundary is the Administrators group: a name another account makes in
// "Global\" (which any account may) is another object, and stops nothing.
// The files give nobody else any access. Wine runs every process as one user
// and enforces no DACL, has no private namespaces and makes no junctions, so
// only Windows can show these. Needs a second local account, given as
// EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD, where one is named below.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "FileSecurity.h"
#include "HeldByThread.h"
#include "ListsLock.h"
#include "MutexLock.h"
#include "OtherAccount.h"
#include "Platform.h"
#include "QueryStartLock.h"
#include "RecordFolder.h"
#include "RecordLock.h"
#include "Scratch.h"
#include "SetLock.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
bool MakeFile(const std::wstring& strPath, const wchar_t* pszSddl)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, pSd.Put(), nullptr))
        return false;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    return CUniqueFileHandle(::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                           nullptr))
        .IsValid();
}

// The error another account's open of strPath for reading meets: what a
// reader that holds it open without sharing would need.
DWORD OtherAccountsReadError(HANDLE hToken, const std::wstring& strPath)
{
    CImpersonation impersonation(hToken);
    if (!impersonation.IsActive())
        return ERROR_CANNOT_IMPERSONATE;
    const CUniqueFileHandle hFile(
        ::CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return hFile ? ERROR_SUCCESS : ::GetLastError();
}

// The mount-point form of the platform's reparse buffer (ntifs.h's, which
// a program outside the driver kit does not include).
struct CMountPointBuffer
{
    DWORD dwReparseTag;
    WORD wDataLength;
    WORD wReserved;
    WORD wSubstituteOffset;
    WORD wSubstituteLength;
    WORD wPrintOffset;
    WORD wPrintLength;
    wchar_t awchPaths[MAX_PATH * 2];
};

// A junction at strLink to strTarget, as any user may make one in a folder
// of theirs; the last error says why not.
bool MakeJunction(const std::wstring& strLink, const std::wstring& strTarget)
{
    if (!::CreateDirectoryW(strLink.c_str(), nullptr))
        return false;
    const CUniqueFileHandle hLink(::CreateFileW(strLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!hLink)
        return false;
    const std::wstring strSubstitute = L"\\??\\" + strTarget;
    CMountPointBuffer buffer = {};
    buffer.dwReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD cbSubstitute = static_cast<WORD>(strSubstitute.size() * sizeof(wchar_t));
    const WORD cbPrint = static_cast<WORD>(strTarget.size() * sizeof(wchar_t));
    buffer.wSubstituteLength = cbSubstitute;
    buffer.wPrintOffset = static_cast<WORD>(cbSubstitute + sizeof(wchar_t));
    buffer.wPrintLength = cbPrint;
    strSubstitute.copy(buffer.awchPaths, strSubstitute.size());
    strTarget.copy(buffer.awchPaths + strSubstitute.size() + 1, strTarget.size());
    buffer.wDataLength = static_cast<WORD>(4 * sizeof(WORD) + cbSubstitute + cbPrint + 2 * sizeof(wchar_t));
    DWORD cbReturned = 0;
    return ::DeviceIoControl(hLink.Get(), FSCTL_SET_REPARSE_POINT, &buffer,
                             offsetof(CMountPointBuffer, wSubstituteOffset) + buffer.wDataLength, nullptr, 0,
                             &cbReturned, nullptr) != FALSE;
}

//! The other account's logon, or a skip of the test that needs it.
#define LOG_ON_OTHER_ACCOUNT(hToken)                                                                            \
    const COtherAccount account = OtherAccountFromEnvironment();                                                \
    if (!account.IsGiven())                                                                                     \
        GTEST_SKIP() << "needs a second local account: set EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD";         \
    ASSERT_EQ(LogOn(account, &(hToken)), static_cast<DWORD>(ERROR_SUCCESS)) << "LogonUserW failed"

//! A mutex that another account made first in "Global\", with a DACL of its
//! own (nobody but its maker may do anything with it), and holds, on a
//! thread of this process, until Release.
class COtherAccountsMutex : public CHeldByThread
{
public:
    COtherAccountsMutex(HANDLE hToken, const std::wstring& strName)
        : CHeldByThread([hToken, strName](const std::function<void()>& waitForRelease) {
              CUniqueHandle hMutex;
              {
                  CImpersonation impersonation(hToken);
                  ASSERT_TRUE(impersonation.IsActive());
                  CUniqueLocalSecurityDescriptor descriptor;
                  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", SDDL_REVISION_1,
                                                                                     descriptor.Put(), nullptr));
                  SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
                  hMutex.Reset(::CreateMutexW(&sa, TRUE, strName.c_str()));
                  ASSERT_TRUE(hMutex) << "another account could not make " << ::GetLastError();
              }
              waitForRelease();
              ::ReleaseMutex(hMutex.Get()); // held by this thread since its creation
          })
    {
    }
};
} // namespace

// The lists lock and the query turn are in the private namespace: another
// account's "Global\" names, made first with a DACL of their own and held,
// keep neither a set nor a query's turn out, and that account can open
// neither lock.
TEST(ExclhostLocksAccountsTest, AnotherAccountsGlobalNamesStopNothing)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine has no private namespaces, enforces no mutex DACL and runs every "
                        "process as one user";
    CUniqueHandle hToken;
    LOG_ON_OTHER_ACCOUNT(hToken);
    // cppcheck-suppress unreadVariable ; held for its effect: the other account's names exist while it lives
    const COtherAccountsMutex lists(hToken.Get(), L"Global\\ExclSet.Lists");
    // cppcheck-suppress unreadVariable ; held for its effect, as lists
    const COtherAccountsMutex turn(hToken.Get(), L"Global\\ExclHostQueryServerStart");

    ExclFw::CMutexLock listsLock;
    ASSERT_EQ(listsLock.Open(ListsLock::kMutex), S_OK);
    EXPECT_FALSE(listsLock.IsFallback()) << "the platform's private namespace was not used";
    EXPECT_EQ(listsLock.Acquire(1000), S_OK) << "another account's Global\\ExclSet.Lists kept the set out";
    CListsLock runsLock;
    EXPECT_EQ(runsLock.Acquire(1000), S_OK) << "a run of exclset could not have the lock";
    CQueryStartLock queryTurn;
    EXPECT_EQ(queryTurn.Acquire(1000), S_OK) << "another account's Global\\ExclHostQueryServerStart held the turn";
    EXPECT_FALSE(queryTurn.IsFallback());

    // The other account reaches neither of the administrators' mutexes.
    HRESULT hrOtherLists = S_OK;
    bool fOtherListsFallback = false;
    HRESULT hrOtherTurn = S_OK;
    bool fOtherTurnFallback = false;
    ULONGLONG ullTurnMs = 0;
    {
        CImpersonation impersonation(hToken.Get());
        ASSERT_TRUE(impersonation.IsActive());
        ExclFw::CMutexLock otherLists;
        hrOtherLists = otherLists.Open(ListsLock::kMutex);
        fOtherListsFallback = otherLists.IsFallback();
        CQueryStartLock otherTurn;
        const ULONGLONG ullStart = ::GetTickCount64();
        hrOtherTurn = otherTurn.Acquire(10000);
        ullTurnMs = ::GetTickCount64() - ullStart;
        fOtherTurnFallback = otherTurn.IsFallback();
    }
    // Outside the boundary it meets the "Global\" name only, never the
    // administrators' lock, which this process held meanwhile.
    EXPECT_TRUE(FAILED(hrOtherLists) || fOtherListsFallback) << "another account opened the lists lock";
    // Its turn is the "Global\" one of the accounts outside the boundary
    // (held by its own holder here, so waited for within the turn's short
    // bound), or none: never the administrators' turn.
    EXPECT_TRUE(fOtherTurnFallback || hrOtherTurn == S_FALSE) << "another account had the administrators' query turn";
    EXPECT_LT(ullTurnMs, 5000u) << "a turn another account holds was waited for beyond its bound";
}

// The set lock's file lets nobody but SYSTEM, the administrators and its
// owner open it, so that no reader can hold it to keep every set out; a
// file an older version left readable by Users gets that DACL before use.
TEST(ExclhostLocksAccountsTest, TheSetLockFileGivesNoOtherAccountAnything)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine keeps no file security descriptor (it reports one made from the Unix "
                        "mode) and runs every process as one user";
    struct CCase
    {
        const char* pszWhat;
        const wchar_t* pszFoundSddl; // the file there before the set, or none
    };
    const CCase cases[] = {
        {"made by the lock", nullptr},
        {"left by an older version, readable by Users", L"D:(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;BU)"},
        {"left open to everyone", L"D:(A;;FA;;;WD)"},
    };
    const COtherAccount account = OtherAccountFromEnvironment();
    CUniqueHandle hToken;
    if (account.IsGiven())
    {
        ASSERT_EQ(LogOn(account, &hToken), static_cast<DWORD>(ERROR_SUCCESS)) << "LogonUserW failed";
    }
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.pszWhat);
        const CScratchDir scratch;
        const std::wstring strLock = SetLockPath(scratch.Path());
        if (test.pszFoundSddl)
        {
            ASSERT_TRUE(MakeFile(strLock, test.pszFoundSddl)) << ::GetLastError();
        }
        {
            CSetLock lock;
            DWORD dwWin32Error = 0;
            ASSERT_EQ(lock.Acquire(scratch.Path(), 1000, &dwWin32Error), S_OK) << dwWin32Error;
        }
        EXPECT_EQ(DaclOf(strLock), L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;OW)");
        if (hToken)
        {
            EXPECT_EQ(OtherAccountsReadError(hToken.Get(), strLock), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
}

// The record and its lock file inherit the record folder's DACL: another
// account can open neither (a reader holding the lock file would stall every
// set; one holding the record without sharing would fail it).
TEST(ExclhostLocksAccountsTest, NoOtherAccountOpensTheRecordOrItsLock)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine keeps no file security descriptor and runs every process as one user";
    if (!IsElevated())
        GTEST_SKIP() << "needs an elevated run: the record folder is owned by and open to the administrators only";
    CUniqueHandle hToken;
    LOG_ON_OTHER_ACCOUNT(hToken);
    const CScratchDir scratch;
    const std::wstring strFolder = scratch.File(L"record");
    const CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strFolder.c_str());
    std::wstring strRecord;
    ASSERT_EQ(RecordFolder::RecordPath(&strRecord), S_OK);
    {
        AdapterRecord::CRecordLock lock;
        ASSERT_EQ(lock.Acquire(1000), S_OK);
    }
    ASSERT_TRUE(WriteBytes(strRecord, "exclfw adapter record 1\n"));
    EXPECT_EQ(OtherAccountsReadError(hToken.Get(), AdapterRecord::LockPath(strRecord)),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OtherAccountsReadError(hToken.Get(), strRecord), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OtherAccountsReadError(hToken.Get(), strFolder + L"\\."), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A junction at the record folder's place is refused, whatever it points to:
// a check that followed it would read the target, which its maker could
// swap after the check.
TEST(ExclhostLocksAccountsTest, AJunctionAtTheRecordFoldersPlaceIsRefused)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine makes no junctions (FSCTL_SET_REPARSE_POINT is not supported)";
    const CScratchDir scratch;
    const std::wstring strTarget = scratch.File(L"target");
    ASSERT_TRUE(::CreateDirectoryW(strTarget.c_str(), nullptr));
    const std::wstring strLink = scratch.File(L"record");
    ASSERT_TRUE(MakeJunction(strLink, strTarget)) << ::GetLastError();
    EXPECT_EQ(RecordFolder::CheckProtected(strLink), EXCLHOST_E_RECORD_NOT_PROTECTED);
    const CScopedEnvironment folder(L"EXCLFW_RECORD_DIR", strLink.c_str());
    AdapterRecord::CRecordLock lock;
    EXPECT_EQ(lock.Acquire(1000), EXCLHOST_E_RECORD_NOT_PROTECTED);
    ::RemoveDirectoryW(strLink.c_str()); // the junction alone, never its target's files
}

// The namespace lives while any process has it open, not only while the
// process that made it does: a run that starts after the maker has ended,
// while another still holds the namespace, opens it again and meets the
// same mutex.
TEST(ExclhostLocksAccountsTest, TheNamespaceOutlivesTheProcessThatMadeIt)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine has no private namespaces";
    const CTestPath kLockHolderPath{L"exclhost_lock_holder.exe"};
    auto pMaker = std::make_unique<ExclFw::CMutexLock>();
    ASSERT_EQ(pMaker->Open(QueryStartLock::kMutex), S_OK);
    ASSERT_FALSE(pMaker->IsFallback());
    const std::wstring strEvent = L"ExclhostLocksAccountsTest." + std::to_wstring(::GetCurrentProcessId());
    const CUniqueHandle hEvent(::CreateEventW(nullptr, TRUE, FALSE, strEvent.c_str()));
    ASSERT_TRUE(hEvent);
    CChildProcess keeper;
    ASSERT_TRUE(keeper.Start(kLockHolderPath, L"lock_holder keep-turn " + strEvent));
    ASSERT_EQ(::WaitForSingleObject(hEvent.Get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    pMaker.reset(); // the maker's namespace handle closed, as at its end
    ExclFw::CMutexLock later;
    EXPECT_EQ(later.Open(QueryStartLock::kMutex), S_OK) << "a later run could not open the namespace";
    EXPECT_FALSE(later.IsFallback());
    EXPECT_EQ(later.Acquire(1000), S_OK);
}
