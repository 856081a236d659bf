#include "PipeSecurity.h"

#include "LastErrorResult.h"

bool CPipeSecurity::AddSid(WELL_KNOWN_SID_TYPE sidType, DWORD dwAccess,
                           BYTE (&abSid)[SECURITY_MAX_SID_SIZE])
{
    DWORD cbSid = sizeof(abSid);
    return ::CreateWellKnownSid(sidType, nullptr, abSid, &cbSid) &&
           ::AddAccessAllowedAce(reinterpret_cast<PACL>(m_abAcl), ACL_REVISION, dwAccess, abSid);
}

HRESULT CPipeSecurity::Build()
{
    m_fBuilt = false;
    PACL pAcl = reinterpret_cast<PACL>(m_abAcl);
    if (!::InitializeAcl(pAcl, sizeof(m_abAcl), ACL_REVISION) ||
        !AddSid(WinAuthenticatedUserSid, kClientAccess, m_abAuthenticatedUsers) ||
        !AddSid(WinLocalSystemSid, FILE_ALL_ACCESS, m_abLocalSystem) ||
        !AddSid(WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, m_abAdministrators) ||
        !::InitializeSecurityDescriptor(&m_sd, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&m_sd, TRUE, pAcl, FALSE))
        return LastErrorResult();

    m_sa.nLength = sizeof(m_sa);
    m_sa.lpSecurityDescriptor = &m_sd;
    m_sa.bInheritHandle = TRUE;
    m_fBuilt = true;
    return S_OK;
}
