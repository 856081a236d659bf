#include "HostSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "QueryPipeProtocol.h"
#include "TraceViewer.h"

HRESULT CHostSession::Open(LPCWSTR pszExclprobePath, DWORD dwStartTimeoutMs, DWORD dwBusyTimeoutMs)
{
    Close();
    EXCLHOST_SESSION_OPTIONS options = EXCLHOST_SESSION_OPTIONS_INIT;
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

::testing::AssertionResult OpenOnStartedServer(CHostSession* pSession, HANDLE hChild, DWORD dwTimeoutMs)
{
    // The session believes only the image it is given: the child's own.
    std::vector<wchar_t> image(32768);
    DWORD cchImage = static_cast<DWORD>(image.size());
    if (!::QueryFullProcessImageNameW(hChild, 0, image.data(), &cchImage))
        return ::testing::AssertionFailure() << "the child's image cannot be read, error " << ::GetLastError();
    const std::wstring strImage(image.data(), cchImage);
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeoutMs;
    HRESULT hr = E_FAIL;
    while (::GetTickCount64() < ullEnd)
    {
        // Only once the child listens: a session that found no pipe would
        // start a copy of its own, which could take the child's guard.
        if (::WaitNamedPipeW(QueryPipe::kName, 50))
        {
            hr = pSession->Open(strImage.c_str(), 50);
            if (SUCCEEDED(hr))
                return ::testing::AssertionSuccess();
        }
        if (CTraceViewer::PumpUntil(hChild, 50))
        {
            DWORD dwExit = ~0u;
            ::GetExitCodeProcess(hChild, &dwExit);
            return ::testing::AssertionFailure() << "the server ended with status " << dwExit
                                                 << " before a session opened";
        }
    }
    return ::testing::AssertionFailure() << "no session within " << dwTimeoutMs << " ms, last result 0x" << std::hex
                                         << static_cast<unsigned long>(hr);
}
