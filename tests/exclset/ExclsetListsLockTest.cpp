// The machine's one lock over the lists: a run walks them only while it
// holds it, takes it over from a run that ended holding it, and made it so
// that only the local system and the administrators may hold it.

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <functional>
#include <string>

#include "ExclsetRun.h"
#include "HeldByThread.h"
#include "ListsLock.h"
#include "Scratch.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"

namespace
{
constexpr long kPublic = 4;
constexpr long kPrivate = 2;

Standin::CState NothingListed()
{
    Standin::CState state;
    state.lMask = kPublic | kPrivate;
    state.ListOf(kPublic) = Names({});
    state.ListOf(kPrivate) = Names({});
    return state;
}

//! The lock held, by another thread, until Release (or the holder's end).
class CHeldListsLock : public CHeldByThread
{
public:
    CHeldListsLock()
        : CHeldByThread([](const std::function<void()>& waitForRelease) {
              CListsLock lock;
              EXPECT_EQ(lock.Acquire(10000), S_OK);
              waitForRelease();
          })
    {
    }
};

bool IsSid(PSID pSid, WELL_KNOWN_SID_TYPE type)
{
    BYTE abSid[SECURITY_MAX_SID_SIZE] = {};
    DWORD cbSid = sizeof(abSid);
    return ::CreateWellKnownSid(type, nullptr, abSid, &cbSid) && ::EqualSid(pSid, abSid);
}
} // namespace

// While another run holds the lock, a run has taken its name but touched no
// list; once the lock is let go, it goes through.
TEST(ExclsetListsLockTest, ARunWaitsWhileTheLockIsHeld)
{
    CExclsetRun run;
    run.SetState(NothingListed());
    CHeldListsLock held;
    ASSERT_TRUE(run.StartSet(L"N", false));
    // What must not happen has no event to wait for: the run is watched for a while.
    EXPECT_EQ(::WaitForSingleObject(run.SetThread(), 2000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the run did not wait";
    for (const auto& strLine : run.Log())
        EXPECT_NE(strLine.rfind(L"put ", 0), 0u) << "a list was written under another run's lock";
    held.Release();
    HRESULT hr = E_FAIL;
    EXPECT_EQ(run.FinishSet(&hr), 0u);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Standin::Render(run.State().ListOf(kPublic)), Standin::Render(Names({L"N"})));
}

// A run that gives up on the lock has consumed the name file all the same:
// a host that finds the file after the run takes the run for one that never
// read it, and the next set would read a stale name.
TEST(ExclsetListsLockTest, ARunThatGivesUpOnTheLockLeavesNoNameFile)
{
    CExclsetRun run;
    run.SetState(NothingListed());
    CHeldListsLock held;
    ASSERT_TRUE(run.WriteNameFile("N"));
    // The run's whole wait for the lock, then its end.
    EXPECT_EQ(run.Run(L"0"), 1u);
    EXPECT_FALSE(FileExists(run.NameFilePath())) << "the run that gave up left its name file";
    EXPECT_EQ(Standin::Render(run.State().ListOf(kPublic)), Standin::Render(Names({})));
    for (const auto& strLine : run.Log())
        EXPECT_NE(strLine.rfind(L"put ", 0), 0u) << "a list was written without the lock";
}

// A run that ended while it held the lock (killed halfway) leaves it
// abandoned: the next run takes it over rather than giving up.
TEST(ExclsetListsLockTest, AnAbandonedLockIsTakenOver)
{
    CExclsetRun run;
    run.SetState(NothingListed());
    // Made as a run makes it; the thread ends holding it, which abandons it.
    // The handle kept here keeps the mutex, abandoned, after the thread.
    ExclFw::CMutexLock keep;
    ASSERT_EQ(keep.Open(ListsLock::kMutex), S_OK);
    CUniqueHandle hThread(::CreateThread(
        nullptr, 0,
        [](LPVOID pvMutex) -> DWORD { return ::WaitForSingleObject(static_cast<HANDLE>(pvMutex), 10000); },
        keep.Handle(), 0, nullptr));
    ASSERT_TRUE(hThread) << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(hThread.Get(), 20000), WAIT_OBJECT_0);
    DWORD dwTaken = WAIT_FAILED;
    ASSERT_TRUE(::GetExitCodeThread(hThread.Get(), &dwTaken));
    ASSERT_TRUE(dwTaken == WAIT_OBJECT_0 || dwTaken == WAIT_ABANDONED) << dwTaken;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(run.Set(L"N", false, &hr), 0u);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Standin::Render(run.State().ListOf(kPublic)), Standin::Render(Names({L"N"})));
}

// The mutex a run creates admits the local system and the administrators,
// with every right, and nobody else; its descriptor allows no inheritance from
// the namespace. Wine does not enforce it, but keeps it as it was set.
TEST(ExclsetListsLockTest, OnlySystemAndAdministratorsMayHoldTheLock)
{
    CExclsetRun run;
    run.SetState(NothingListed());
    ExclFw::CMutexLock opened;
    // The run is held up in its walk, holding the lock it created.
    CStandinHold hold(run.Standin());
    ASSERT_TRUE(run.StartSet(L"N", false));
    const ULONGLONG ullEnd = ::GetTickCount64() + 20000;
    // Opened where the run's lock is, asking only to read its descriptor.
    const ExclFw::CMutexName existing = {ListsLock::kName, ListsLock::kSecurity, READ_CONTROL};
    while (!opened.Handle() && ::GetTickCount64() < ullEnd)
    {
        if (FAILED(opened.Open(existing, false)))
            ::Sleep(20);
    }
    hold.Release();
    EXPECT_EQ(run.FinishSet(), 0u);
    ASSERT_TRUE(opened.Handle()) << "no run created the lists lock";
    PACL pDacl = nullptr;
    CUniqueLocalSecurityDescriptor descriptor;
    ASSERT_EQ(::GetSecurityInfo(opened.Handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl,
                                nullptr, descriptor.Put()),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(pDacl, nullptr) << "a null DACL admits everyone";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor.Get(), &control, &dwRevision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    ASSERT_EQ(pDacl->AceCount, 2u);
    bool fSystem = false;
    bool fAdministrators = false;
    for (DWORD i = 0; i < pDacl->AceCount; ++i)
    {
        SCOPED_TRACE(i);
        void* pvAce = nullptr;
        ASSERT_TRUE(::GetAce(pDacl, i, &pvAce));
        const auto* pAce = static_cast<const ACCESS_ALLOWED_ACE*>(pvAce);
        ASSERT_EQ(pAce->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(pAce->Mask, static_cast<ACCESS_MASK>(MUTEX_ALL_ACCESS));
        const PSID pSid = const_cast<DWORD*>(&pAce->SidStart);
        fSystem |= IsSid(pSid, WinLocalSystemSid);
        fAdministrators |= IsSid(pSid, WinBuiltinAdministratorsSid);
    }
    EXPECT_TRUE(fSystem);
    EXPECT_TRUE(fAdministrators);
}
