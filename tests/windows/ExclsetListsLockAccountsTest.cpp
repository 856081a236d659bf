// What another account may do to the machine's lists lock: its DACL admits
// the local system and the administrators only, so a standard account can
// neither open it (to wait for it, and so hold it) nor create it in its place
// while it exists. Needs a second, unprivileged local account, given as
// EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD.

#include <gtest/gtest.h>

#include <string>

#include "LastErrorResult.h"
#include "ListsLock.h"
#include "Platform.h"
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

TEST(ExclsetListsLockAccountsTest, AnotherAccountCannotOpenOrHoldTheListsLock)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine does not enforce a mutex's DACL and runs every process as one user";
    const std::wstring strUser = Variable(L"EXCLFW_TEST_USER");
    const std::wstring strPassword = Variable(L"EXCLFW_TEST_PASSWORD");
    if (strUser.empty() || strPassword.empty())
        GTEST_SKIP() << "needs a second local account: set EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD";

    HANDLE hTokenRaw = nullptr;
    ASSERT_TRUE(::LogonUserW(strUser.c_str(), L".", strPassword.c_str(), LOGON32_LOGON_INTERACTIVE,
                             LOGON32_PROVIDER_DEFAULT, &hTokenRaw))
        << "LogonUserW for " << std::string(strUser.begin(), strUser.end()) << " failed, error " << ::GetLastError();
    CUniqueHandle hToken(hTokenRaw);

    // Made and held as a run makes and holds it.
    CListsLock lock;
    ASSERT_EQ(lock.Acquire(10000), S_OK);
    DWORD dwOpenError = ERROR_SUCCESS;
    DWORD dwCreateError = ERROR_SUCCESS;
    {
        CImpersonation impersonation(hToken.Get());
        ASSERT_TRUE(impersonation.IsActive()) << "ImpersonateLoggedOnUser failed, error " << ::GetLastError();
        CUniqueHandle hOpened(::OpenMutexW(SYNCHRONIZE, FALSE, ListsLock::kName));
        dwOpenError = hOpened ? ERROR_SUCCESS : ::GetLastError();
        CListsLock other;
        dwCreateError = Win32ErrorOf(other.Acquire(0));
    }
    EXPECT_EQ(dwOpenError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "another account opened the lists lock";
    EXPECT_EQ(dwCreateError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "another account could wait for it";
}
