#pragma once
// exclctl reconcile: the runner and both renderings in one place.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "exclhost.h"

class CJsonObject;
struct CCommand;

struct CReconcileOutcome
{
    bool fWhatIf = false;
    std::vector<EXCLHOST_RECONCILE_STEP> steps; //!< one per record, in the record's order
    HRESULT hrRecord = S_FALSE;                 //!< the record's save; S_FALSE: nothing to save
};

std::wstring OutcomeText(const CReconcileOutcome& outcome, const CFailure& failure);
void AddOutcomeJson(const CReconcileOutcome& outcome, CJsonObject* pJson);
