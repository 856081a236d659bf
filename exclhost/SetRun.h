#pragma once
// One set: the name checked, the folder's lock, the name file, one run of exclset.

#include <windows.h>

struct CSetParameters
{
    DWORD dwLockTimeoutMs = 60000;
    DWORD dwRunTimeoutMs = 60000;
};

//! What ExclHostSetFirewall documents. *pdwExitCode and *pdwWin32Error are
//! always written.
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               DWORD* pdwExitCode, DWORD* pdwWin32Error);
