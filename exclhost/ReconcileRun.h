#pragma once
// A reconcile: the record's plan carried out, each list change one run of
// exclset within the profiles the record holds, made through
// RecordedSet::Change so that the record follows each change.

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "ReconcilePlan.h"
#include "RecordedSet.h"
#include "SetRun.h"

namespace ExclHostImpl
{
namespace ReconcileRun
{
//! A string into a block's fixed field: cut to fit, never overrun (GUIDs,
//! set names of at most 254 units and tool names fit).
template <size_t N> void PutText(const std::wstring& str, WCHAR (&sz)[N])
{
    const size_t cch = str.size() < N ? str.size() : N - 1;
    std::wmemcpy(sz, str.data(), cch);
    sz[cch] = L'\0';
}

//! A step's changes before any is made: none (each profile unknown).
void NoChanges(EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT]);

//! A step's old name taken out within lPresent (RemovalOf), with the
//! record following the change (for a what-if: only what it would do,
//! nothing written); *phrRecord keeps the record's first failure. The
//! step's HRESULT: the set's, or EXCLHOST_S_PENDING when it succeeded but
//! the record still holds the name in a profile that was not current.
//! Reconcile and restore both take their names out through it.
HRESULT TakeOut(const CSetFolder& folder, const CReconcileStep& step, LONG lPresent, const CSetParameters& params,
                CHeldRecord* pHeld, EXCLHOST_PROFILE_CHANGE (&aRemoved)[EXCLHOST_PROFILE_COUNT], HRESULT* phrRecord);

//! What ExclHostReconcile documents; *pSteps and *phrRecord are its result's
//! (pSteps empty on a failure before any step).
HRESULT ReconcileWithAdapters(LPCWSTR pszExclsetPath, const CSetParameters& params,
                              std::vector<EXCLHOST_RECONCILE_STEP>* pSteps, HRESULT* phrRecord);

//! One block holding the result and its steps; E_OUTOFMEMORY (*ppResult NULL).
HRESULT Pack(const std::vector<EXCLHOST_RECONCILE_STEP>& steps, HRESULT hrRecord,
             EXCLHOST_RECONCILE_RESULT** ppResult);

void FreeBlock(EXCLHOST_RECONCILE_RESULT* pResult);
} // namespace ReconcileRun
} // namespace ExclHostImpl
