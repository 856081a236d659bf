#pragma once
// exclctl reconcile: the runner and both renderings in one place.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Results.h"
#include "exclhost.h"

class CJsonObject;
struct CCommand;

struct CReconcileOutcome : COutcome
{
    bool fWhatIf = false;
    bool fRead = false;                         //!< the library went over the record: steps are all it holds
    std::vector<EXCLHOST_RECONCILE_STEP> steps; //!< one per record, in the record's order
    HRESULT hrRecord = S_FALSE;                 //!< the record's save; S_FALSE: nothing to save
};

CResult RunReconcileCommand(const CCommand& cmd);
std::wstring ReconcileText(const COutcome& outcome, const CFailure& failure);
void AddReconcileJson(const COutcome& outcome, CJsonObject* pJson);
