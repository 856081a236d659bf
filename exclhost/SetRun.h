#pragma once
// One set: the name checked, the folder's lock, the name file, one run of exclset.

#include <windows.h>

#include "exclhost.h"

struct CSetParameters
{
    DWORD dwLockTimeoutMs = EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS;
    DWORD dwRunTimeoutMs = EXCLHOST_DEFAULT_RUN_TIMEOUT_MS;
};

//! What ExclHostSetFirewall documents. *pdwExitCode and *pdwWin32Error are
//! always written.
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               DWORD* pdwExitCode, DWORD* pdwWin32Error);
