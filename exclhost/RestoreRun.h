#pragma once
// A restore: every record of a tool (or every record) taken back, each
// name out of the profiles its record holds by one run of exclset within
// them, made as a reconcile's removals are (ReconcileRun::TakeOut), so that
// the record follows each change; then, when asked and nothing is left,
// the record's folder removed.

#include <windows.h>

#include <string>
#include <vector>

#include "SetRun.h"
#include "exclhost.h"

namespace ExclHostImpl
{
struct CRestoreParameters
{
    CSetParameters set;   //!< the bounds, and the what-if
    std::wstring strTool; //!< empty: every record
    bool fRemoveFolder = false;
};

//! What the result block holds beside its steps.
struct CRestoreTotals
{
    HRESULT hrRecord = S_FALSE;
    HRESULT hrFolder = S_FALSE;
    DWORD cLeft = 0;
};

namespace RestoreRun
{
//! What ExclHostRestore documents; *pSteps and *pTotals are its result's
//! (pSteps empty on a failure before any step).
HRESULT Restore(LPCWSTR pszExclsetPath, const CRestoreParameters& params, std::vector<EXCLHOST_RESTORE_STEP>* pSteps,
                CRestoreTotals* pTotals);

//! One block holding the result and its steps; E_OUTOFMEMORY (*ppResult NULL).
HRESULT Pack(const std::vector<EXCLHOST_RESTORE_STEP>& steps, const CRestoreTotals& totals,
             EXCLHOST_RESTORE_RESULT** ppResult);

void FreeBlock(EXCLHOST_RESTORE_RESULT* pResult);
} // namespace RestoreRun
} // namespace ExclHostImpl
