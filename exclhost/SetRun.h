#pragma once
// One set: the name checked, the folder's lock, the name file, one run of exclset.

#include <windows.h>

#include "SetReport.h"
#include "exclhost.h"

struct CSetParameters
{
    DWORD dwLockTimeoutMs = EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS;
    DWORD dwRunTimeoutMs = EXCLHOST_DEFAULT_RUN_TIMEOUT_MS;
    DWORD dwPolicyTimeoutMs = EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS;
    bool fWhatIf = false; //!< only the report of what would change; needs a report
};

//! What ExclHostSetFirewall documents. *pdwExitCode and *pdwWin32Error are
//! always written; so is *pReport when it is given (null: no report, and no
//! reads for one).
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               DWORD* pdwExitCode, DWORD* pdwWin32Error, CSetReport* pReport);
