// What another account may do to our query server: its pipe's DACL admits
// this account (and LocalSystem) only. Needs a second, unprivileged local
// account, given as EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD.

#include <gtest/gtest.h>

#include <string>

#include "Platform.h"
#include "ProbeRun.h"
#include "QueryPipeProtocol.h"
#include "UniqueHandle.h"

namespace
{
std::wstring Variable(const wchar_t* pszName)
{
    wchar_t sz[256];
    const DWORD cch = ::GetEnvironmentVariableW(pszName, sz, ARRAYSIZE(sz));
    return cch > 0 && cch < ARRAYSIZE(sz) ? std::wstring(sz, cch) : std::wstring();
}

//! This thread as the other account for the holder's lifetime.
class CImpersonation
{
public:
    explicit CImpersonation(HANDLE hToken) : m_fActive(::ImpersonateLoggedOnUser(hToken) != FALSE) {}
    ~CImpersonation()
    {
        // A thread that cannot go back to its own account must not go on.
        if (m_fActive && !::RevertToSelf())
            ::FatalAppExitW(0, L"RevertToSelf failed");
    }
    CImpersonation(const CImpersonation&) = delete;
    CImpersonation& operator=(const CImpersonation&) = delete;
    bool IsActive() const { return m_fActive; }

private:
    bool m_fActive;
};
} // namespace

TEST(ExclprobeAccountsTest, AnotherAccountCannotOpenTheQueryPipe)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine does not enforce pipe DACLs and runs every process as one user";
    const std::wstring strUser = Variable(L"EXCLFW_TEST_USER");
    const std::wstring strPassword = Variable(L"EXCLFW_TEST_PASSWORD");
    if (strUser.empty() || strPassword.empty())
        GTEST_SKIP() << "needs a second local account: set EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD";

    CUniqueHandle hToken;
    ASSERT_TRUE(::LogonUserW(strUser.c_str(), L".", strPassword.c_str(), LOGON32_LOGON_INTERACTIVE,
                             LOGON32_PROVIDER_DEFAULT, hToken.Put()))
        << "LogonUserW for " << std::string(strUser.begin(), strUser.end()) << " failed, error " << ::GetLastError();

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
