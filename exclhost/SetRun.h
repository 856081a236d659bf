#pragma once
// One set: the name checked, the folder's lock, the name file, one run of exclset.

#include <windows.h>

//! The exit code reported for a set whose exclset did not run.
constexpr DWORD kExitCodeNotRun = 0xFFFFFFFF;

struct CSetParameters
{
    DWORD dwLockTimeoutMs = 60000;
    DWORD dwRunTimeoutMs = 60000;
};

//! What ExclHostSetFirewall documents. *pdwExitCode and *pdwWin32Error are
//! always written.
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               DWORD* pdwExitCode, DWORD* pdwWin32Error);
