// What another account may do to the machine's lists lock: its DACL admits
// the local system and the administrators only, so a standard account can
// neither open it (to wait for it, and so hold it) nor create it in its place
// while it exists. Needs a second, unprivileged local account, given as
// EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD.

#include <gtest/gtest.h>

#include <string>

#include "LastErrorResult.h"
#include "ListsLock.h"
#include "MutexLock.h"
#include "OtherAccount.h"
#include "Platform.h"
#include "UniqueHandle.h"

TEST(ExclsetListsLockAccountsTest, AnotherAccountCannotOpenOrHoldTheListsLock)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine does not enforce a mutex's DACL and runs every process as one user";
    const COtherAccount account = OtherAccountFromEnvironment();
    if (!account.IsGiven())
        GTEST_SKIP() << "needs a second local account: set EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD";

    CUniqueHandle hToken;
    const DWORD dwLogon = LogOn(account, &hToken);
    ASSERT_EQ(dwLogon, static_cast<DWORD>(ERROR_SUCCESS))
        << "LogonUserW for " << std::string(account.strUser.begin(), account.strUser.end()) << " failed";

    // Made and held as a run makes and holds it.
    CListsLock lock;
    ASSERT_EQ(lock.Acquire(10000), S_OK);
    DWORD dwOpenError = ERROR_SUCCESS;
    DWORD dwCreateError = ERROR_SUCCESS;
    {
        CImpersonation impersonation(hToken.Get());
        ASSERT_TRUE(impersonation.IsActive()) << "ImpersonateLoggedOnUser failed, error " << ::GetLastError();
        // Where the run's lock is, asking only to wait for it.
        const ExclFw::CMutexName existing = {ListsLock::kName, ListsLock::kSecurity, SYNCHRONIZE};
        ExclFw::CMutexLock opened;
        dwOpenError = Win32ErrorOf(opened.Open(existing, false));
        CListsLock other;
        dwCreateError = Win32ErrorOf(other.Acquire(0));
    }
    EXPECT_EQ(dwOpenError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "another account opened the lists lock";
    EXPECT_EQ(dwCreateError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "another account could wait for it";
}
