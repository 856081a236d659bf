#pragma once
// A set as the C interface makes it: under the record's lock, by name or by
// adapter, with the record brought after what the set did.

#include <windows.h>

#include <string>

#include "SetRun.h"

struct CRecordedSetOutcome
{
    CSetOutputs run; //!< exclset's exit code, the Win32 error and process behind a failure
    CSetReport report;
    std::wstring strConnection; //!< the name that was set; empty when none was
    HRESULT hrRecord = S_FALSE; //!< what the result's hrRecord documents
};

namespace RecordedSet
{
//! The tool a record names: this process's program file name.
std::wstring ToolName();

//! Now, as a FILETIME's 100 ns since 1601 (UTC).
ULONGLONG TimeNow();

//! ExclHostSetFirewall (pszAdapterGuid null) or ExclHostSetFirewallForAdapter
//! (pszConnection ignored). fReport: the caller wants the report; without
//! it the lists are read only when the record needs the report (an off for
//! an adapter's name, an on for a recorded name). The HRESULT is the set's, or
//! EXCLHOST_S_NOT_RECORDED for a set that succeeded but whose record failed;
//! before the set the record's lock and load may refuse it.
HRESULT Run(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, bool fFirewallOn,
            bool fReport, CSetParameters params, CRecordedSetOutcome* pOutcome);
} // namespace RecordedSet
