#pragma once
// A query session as the host has it, through the host library
// (ExclHostOpenSession, ExclHostQuery, ExclHostCloseSession), closed when the
// holder goes. Tests that start exclprobe themselves, to watch its run and
// exit status, open it on the child's image once its pipe is there
// (OpenOnStartedServer): the session then only connects.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "exclhost.h"

class CHostSession
{
public:
    CHostSession() = default;
    ~CHostSession() { Close(); }
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

    //! ExclHostOpenSession: pszExclprobePath null connects to a running server
    //! only. Time-outs as the library takes them (EXCLHOST_TIMEOUT_DEFAULT, _NONE or a time).
    HRESULT Open(LPCWSTR pszExclprobePath = nullptr, DWORD dwStartTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT,
                 DWORD dwBusyTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT);
    //! ExclHostQuery: S_OK when a matching reply came, with its fields.
    HRESULT Query(const std::wstring& strName, HRESULT* phrResult, BOOL* pfFirewallOn);
    //! Query that must succeed with a reply of S_OK: fails the test otherwise;
    //! whether the firewall is on.
    bool IsOn(const std::wstring& strName);
    //! ExclHostCloseSession, which ends the server's run; S_OK when none is open.
    HRESULT Close();
    bool IsOpen() const { return m_hSession != nullptr; }

private:
    EXCLHOST_SESSION m_hSession = nullptr;
};

//! Opens pSession on the server that the test started as hChild (trusting
//! the child's image), once its pipe is there, trying again until dwTimeoutMs
//! has passed; between tries this thread's windows are served (a trace viewer
//! of the test's may be waiting). Fails when the child ends first or no
//! session opens in time.
::testing::AssertionResult OpenOnStartedServer(CHostSession* pSession, HANDLE hChild, DWORD dwTimeoutMs);
