#include "OtherAccount.h"

namespace
{
std::wstring Variable(const wchar_t* pszName)
{
    wchar_t sz[256];
    const DWORD cch = ::GetEnvironmentVariableW(pszName, sz, ARRAYSIZE(sz));
    return cch > 0 && cch < ARRAYSIZE(sz) ? std::wstring(sz, cch) : std::wstring();
}
} // namespace

COtherAccount OtherAccountFromEnvironment()
{
    return COtherAccount{Variable(L"EXCLFW_TEST_USER"), Variable(L"EXCLFW_TEST_PASSWORD")};
}

DWORD LogOn(const COtherAccount& account, CUniqueHandle* phToken)
{
    return ::LogonUserW(account.strUser.c_str(), L".", account.strPassword.c_str(), LOGON32_LOGON_INTERACTIVE,
                        LOGON32_PROVIDER_DEFAULT, phToken->Put())
               ? ERROR_SUCCESS
               : ::GetLastError();
}

CImpersonation::CImpersonation(HANDLE hToken) : m_fActive(::ImpersonateLoggedOnUser(hToken) != FALSE) {}

CImpersonation::~CImpersonation()
{
    // A thread that cannot go back to its own account must not go on.
    if (m_fActive && !::RevertToSelf())
        ::FatalAppExitW(0, L"RevertToSelf failed");
}
