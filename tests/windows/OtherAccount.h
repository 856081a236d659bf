#pragma once
// The second, unprivileged local account that the Windows-only tests act as,
// given as EXCLFW_TEST_USER and EXCLFW_TEST_PASSWORD.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

struct COtherAccount
{
    std::wstring strUser;
    std::wstring strPassword;

    bool IsGiven() const { return !strUser.empty() && !strPassword.empty(); }
};

//! The account the environment names; empty parts when it names none.
COtherAccount OtherAccountFromEnvironment();

//! An interactive logon of the account; ERROR_SUCCESS or the Win32 error.
DWORD LogOn(const COtherAccount& account, CUniqueHandle* phToken);

//! This thread as the other account for the holder's lifetime.
class CImpersonation
{
public:
    explicit CImpersonation(HANDLE hToken);
    ~CImpersonation();
    CImpersonation(const CImpersonation&) = delete;
    CImpersonation& operator=(const CImpersonation&) = delete;
    bool IsActive() const { return m_fActive; }

private:
    bool m_fActive;
};
