#pragma once
// The query pipe's security: authenticated users may connect, read and write
// messages; the local system account and the administrators have full
// control; nobody else has any access, so nobody else can add instances of
// the pipe or change its security.

#include <windows.h>

class CPipeSecurity
{
public:
    //! Authenticated users get this; the other two get FILE_ALL_ACCESS.
    static constexpr DWORD kClientAccess = FILE_GENERIC_READ | FILE_WRITE_DATA;

    CPipeSecurity() = default;
    // The descriptor points into this object's own storage.
    CPipeSecurity(const CPipeSecurity&) = delete;
    CPipeSecurity& operator=(const CPipeSecurity&) = delete;

    //! Builds the descriptor: S_OK, or HRESULT_FROM_WIN32 of the first step
    //! that failed, and then Attributes() stays null.
    HRESULT Build();

    //! Inheritable attributes with the descriptor, or null before a successful Build().
    SECURITY_ATTRIBUTES* Attributes() { return m_fBuilt ? &m_sa : nullptr; }

private:
    bool AddSid(WELL_KNOWN_SID_TYPE sidType, DWORD dwAccess, BYTE (&abSid)[SECURITY_MAX_SID_SIZE]);

    // Everything lives here, so there is nothing to free: three SIDs of at
    // most SECURITY_MAX_SID_SIZE bytes and an ACL with room for three ACEs.
    static constexpr DWORD kAclBytes =
        sizeof(ACL) + 3 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + SECURITY_MAX_SID_SIZE);

    BYTE m_abAuthenticatedUsers[SECURITY_MAX_SID_SIZE] = {};
    BYTE m_abLocalSystem[SECURITY_MAX_SID_SIZE] = {};
    BYTE m_abAdministrators[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE m_abAcl[kAclBytes] = {};
    SECURITY_DESCRIPTOR m_sd = {};
    SECURITY_ATTRIBUTES m_sa = {};
    bool m_fBuilt = false;
};
