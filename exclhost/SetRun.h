#pragma once
// The pieces of a set, for a caller to put in order: exclset's folder and its
// lock (CSetFolder), the lists read under it, one run of exclset for a name
// (and the profiles it may touch) with the report of what it changed. A set
// by name (RunSet) and the record's sets (RecordedSet, ReconcileRun) are
// each such an order; nothing here calls back into its caller.

#include <windows.h>

#include <string>

#include "PolicySnapshot.h"
#include "SetLock.h"
#include "SetReport.h"
#include "exclhost.h"

namespace ExclHostImpl
{
struct CSetParameters
{
    DWORD dwLockTimeoutMs = EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS;
    DWORD dwRunTimeoutMs = EXCLHOST_DEFAULT_RUN_TIMEOUT_MS;
    DWORD dwPolicyTimeoutMs = EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS;
    bool fWhatIf = false; //!< only the report of what would change; needs a report
};

//! What a set gives beside its HRESULT and report.
struct CSetOutputs
{
    DWORD dwExitCode = EXCLHOST_EXIT_CODE_NOT_RUN;
    DWORD dwWin32Error = 0;
    DWORD dwProcessId = 0; //!< the exclset left running, or the one that held the lock at a time-out
    //! The error info's detail when the failure has words of its own (a
    //! refusal by the fence); empty: the program's path, where one applies.
    std::wstring strDetail;
};

//! The lists as a set read them before its run: hr is the read's result.
struct CListsBefore
{
    bool fRead = false; //!< false: not read (no report wanted)
    HRESULT hr = E_FAIL;
    CPolicySnapshot snapshot;

    bool Usable() const { return fRead && SUCCEEDED(hr); }
};

//! exclset's folder with its set lock held: the runs of one holder follow
//! each other, and no other set of that folder comes between them.
class CSetFolder
{
public:
    CSetFolder() = default;
    CSetFolder(const CSetFolder&) = delete;
    CSetFolder& operator=(const CSetFolder&) = delete;

    //! Finds the exclset at pszExclsetPath (EXCLHOST_E_START_FAILED when no
    //! file is there, EXCLHOST_E_NOT_SET_TOOL when the file does not carry
    //! the set tool's version resource) and takes its folder's lock within
    //! the parameters' bound; pOut gets the Win32 error, or the exclset that
    //! held the lock.
    HRESULT Lock(LPCWSTR pszExclsetPath, const CSetParameters& params, CSetOutputs* pOut);

    //! The lists, read under the lock (the read before a run).
    CListsBefore ReadBefore() const;

    //! One run of exclset for strName, checked first (NameRules::ForSet):
    //! the firewall on or off in the current profiles within lWithin
    //! (kAllProfiles: every current profile, the host's one-token command
    //! line; else the strict mask form). *pOut is written. With pReport and
    //! a read before, the lists are read again after a run that ended and
    //! the report's fields of *pReport (hrReport to aProfiles) say what
    //! changed; profiles outside lWithin stay EXCLHOST_CHANGE_UNKNOWN. A
    //! report that could not be made keeps its unknown value, with hrReport
    //! saying why. exclset's refusal by the fence (its exit status 6) is
    //! EXCLHOST_E_REFUSED_BY_POLICY.
    HRESULT Run(const std::wstring& strName, bool fFirewallOn, LONG lWithin, const CListsBefore& before,
                CSetOutputs* pOut, EXCLHOST_SET_RESULT* pReport) const;

private:
    CSetParameters m_params;
    std::wstring m_strImage;
    std::wstring m_strFolder;
    CSetLock m_lock;
};

//! A what-if for strName: only the read, no lock, no name file, no exclset.
//! Its report is its answer: S_OK only when every current profile's list
//! was read, else that read's failure.
HRESULT WhatIfSet(const std::wstring& strName, bool fFirewallOn, LONG lWithin, const CSetParameters& params,
                  EXCLHOST_SET_RESULT* pReport);

//! What ExclHostSetFirewall documents, without the record: the name
//! checked, the folder locked, the lists read when pReport is given, one
//! run. *pOut is always written; so are the report's fields of *pReport.
HRESULT RunSet(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, bool fFirewallOn, const CSetParameters& params,
               CSetOutputs* pOut, EXCLHOST_SET_RESULT* pReport);
} // namespace ExclHostImpl
