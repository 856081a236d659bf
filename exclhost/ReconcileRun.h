#pragma once
// A reconcile: the record's plan carried out, each list change one run of
// exclset within the profiles the record holds, made through
// RecordedSet::Change so that the record follows each change.

#include <windows.h>

#include <vector>

#include "SetRun.h"

namespace ExclHostImpl
{
namespace ReconcileRun
{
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
