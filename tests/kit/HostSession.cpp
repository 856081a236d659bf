#include "HostSession.h"

#include <gtest/gtest.h>

HRESULT CHostSession::Open(LPCWSTR pszExclprobePath, DWORD dwStartTimeoutMs, DWORD dwBusyTimeoutMs)
{
    Close();
    EXCLHOST_SESSION_OPTIONS options = {};
    options.cbSize = sizeof(options);
    options.dwStartTimeoutMs = dwStartTimeoutMs;
    options.dwBusyTimeoutMs = dwBusyTimeoutMs;
    return ExclHostOpenSession(pszExclprobePath, &options, &m_hSession);
}

HRESULT CHostSession::Query(const std::wstring& strName, HRESULT* phrResult, BOOL* pfFirewallOn)
{
    return ExclHostQuery(m_hSession, strName.c_str(), phrResult, pfFirewallOn);
}

bool CHostSession::IsOn(const std::wstring& strName)
{
    HRESULT hrResult = E_FAIL;
    BOOL fOn = FALSE;
    const HRESULT hr = Query(strName, &hrResult, &fOn);
    EXPECT_EQ(hr, S_OK) << "the exchange failed";
    EXPECT_EQ(hrResult, S_OK) << "the server's query failed";
    return fOn != FALSE;
}

HRESULT CHostSession::Close()
{
    const EXCLHOST_SESSION hSession = m_hSession;
    m_hSession = nullptr;
    return hSession ? ExclHostCloseSession(hSession) : S_OK;
}
