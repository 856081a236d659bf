#pragma once
// One set: the name checked, the folder's lock, the name file, one run of exclset.

#include <windows.h>

#include <functional>
#include <string>

#include "SetReport.h"
#include "exclhost.h"

struct CSetParameters
{
    DWORD dwLockTimeoutMs = EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS;
    DWORD dwRunTimeoutMs = EXCLHOST_DEFAULT_RUN_TIMEOUT_MS;
    DWORD dwPolicyTimeoutMs = EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS;
    bool fWhatIf = false; //!< only the report of what would change; needs a report
    //! When given, the name is this function's, asked once the lock is held
    //! (before the what-if's read when there is no lock), and checked then;
    //! pszConnection is not looked at. A failure stops the set with nothing
    //! written. *pfReport false (it starts true) drops the report asked for:
    //! no reads, and the report stays unknown.
    std::function<HRESULT(std::wstring* pstrName, bool* pfReport)> nameUnderLock;
};

//! What a set gives beside its HRESULT and report.
struct CSetOutputs
{
    DWORD dwExitCode = EXCLHOST_EXIT_CODE_NOT_RUN;
    DWORD dwWin32Error = 0;
    DWORD dwProcessId = 0; //!< the exclset left running, or the one that held the lock at a time-out
};

//! What ExclHostSetFirewall documents. *pOut is always written; so is
//! *pReport when it is given (null: no report, and no reads for one).
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               CSetOutputs* pOut, CSetReport* pReport);
