// What another account may do to our query server: its pipe's DACL admits
// this account (and LocalSystem) only. Needs a second, unprivileged local
// account, given as EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD.

#include <gtest/gtest.h>

#include <string>

#include "OtherAccount.h"
#include "Platform.h"
#include "ProbeRun.h"
#include "QueryPipeProtocol.h"
#include "UniqueHandle.h"

TEST(ExclprobeAccountsTest, AnotherAccountCannotOpenTheQueryPipe)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine does not enforce pipe DACLs and runs every process as one user";
    const COtherAccount account = OtherAccountFromEnvironment();
    if (!account.IsGiven())
        GTEST_SKIP() << "needs a second local account: set EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD";

    CUniqueHandle hToken;
    const DWORD dwLogon = LogOn(account, &hToken);
    ASSERT_EQ(dwLogon, static_cast<DWORD>(ERROR_SUCCESS))
        << "LogonUserW for " << std::string(account.strUser.begin(), account.strUser.end()) << " failed";

    CProbeRun probe;
    ASSERT_TRUE(probe.Start());
    DWORD dwError = ERROR_SUCCESS;
    {
        CImpersonation impersonation(hToken.Get());
        ASSERT_TRUE(impersonation.IsActive()) << "ImpersonateLoggedOnUser failed, error " << ::GetLastError();
        CUniqueFileHandle hPipe(::CreateFileW(QueryPipe::kName, QueryPipe::kHostAccess, 0, nullptr, OPEN_EXISTING,
                                              0, nullptr));
        dwError = hPipe.IsValid() ? ERROR_SUCCESS : ::GetLastError();
    }
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "another account opened the query pipe";
}
