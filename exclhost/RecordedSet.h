#pragma once
// A set as the C interface makes it, by name or by adapter, with the record
// brought after what the set did, in this order: the record's lock and load,
// exclset's folder lock, the adapter's name resolved under it, the in-flight
// profiles of the record settled, the record written ahead of the change,
// the run, the record written with its outcome. A reconcile makes its
// changes through Change, in the same order.

#include <windows.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"
#include "RecordLock.h"
#include "ReconcilePlan.h"
#include "SetRun.h"

namespace ExclHostImpl
{
struct CRecordedSetOutcome
{
    CSetOutputs run; //!< exclset's exit code, the Win32 error and process behind a failure
    //! The interface's structure as the set fills it: its report (unknown
    //! until a set compares the lists), then the caller's size of it.
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    std::wstring strConnection; //!< the name that was set; empty when none was
    HRESULT hrRecord = S_FALSE; //!< what the result's hrRecord documents
};

//! The record, its file and its lock held, as a set or reconcile keeps it
//! in memory between its saves: what it says is what the file says.
struct CHeldRecord
{
    std::wstring strPath;
    AdapterRecord::CRecordLock lock;
    std::vector<CAdapterRecord> records;
};

namespace RecordedSet
{
//! The tool a record names: this process's program file name.
std::wstring ToolName();

//! Now, as a FILETIME's 100 ns since 1601 (UTC).
ULONGLONG TimeNow();

//! The record's lock taken (within dwLockTimeoutMs) and the record loaded:
//! the first piece of every recorded set and reconcile. A damaged record is
//! refused here, before anything is written.
HRESULT Hold(DWORD dwLockTimeoutMs, CHeldRecord* pHeld);

//! The record's in-flight profiles settled from the lists (read now), and
//! saved when that changed it. EXCLHOST_E_RECORD_NOT_WRITTEN when that save
//! failed (the caller then changes no list); a read that fails leaves them
//! in flight.
HRESULT SettleInFlight(DWORD dwPolicyTimeoutMs, CHeldRecord* pHeld);

//! One list change with the record: the lists read, the record written
//! ahead with what the change may do, exclset run for the change's name
//! within its profiles, the record written with what it did. Nothing runs
//! when the write ahead fails (EXCLHOST_E_RECORD_NOT_WRITTEN, *phrRecord the
//! save's failure). *phrRecord: S_OK once the outcome is saved, S_FALSE
//! when the record had nothing to say, else the failure (the record then
//! says "in flight", or, for an addition whose lists could not be read,
//! nothing). *pReport is the run's report.
HRESULT Change(const CSetFolder& folder, const CRecordChange& change, CHeldRecord* pHeld, CSetOutputs* pOut,
               EXCLHOST_SET_RESULT* pReport, HRESULT* phrRecord);

//! ExclHostSetFirewall (pszAdapterGuid null) or ExclHostSetFirewallForAdapter
//! (pszConnection ignored). fReport: the caller wants the report; without
//! it the lists are read only when the record needs them (an off for an
//! adapter's name, an on for a recorded name). The HRESULT is the set's, or
//! EXCLHOST_S_NOT_RECORDED for a set that succeeded but whose record failed;
//! before the set the record's lock and load, and its write ahead, may
//! refuse it.
HRESULT SetWithRecord(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, bool fFirewallOn,
                      bool fReport, const CSetParameters& params, CRecordedSetOutcome* pOutcome);
} // namespace RecordedSet
} // namespace ExclHostImpl
