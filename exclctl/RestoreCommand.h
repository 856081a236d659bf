#pragma once
// exclctl restore: the runner and both renderings in one place.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Results.h"
#include "exclhost.h"

class CJsonObject;
struct CCommand;

struct CRestoreOutcome : COutcome
{
    bool fWhatIf = false;
    bool fUninstall = false;
    std::wstring strTool;                     //!< empty: every record
    bool fRead = false;                       //!< the library went over the record: steps are all it restored
    std::vector<EXCLHOST_RESTORE_STEP> steps; //!< one per record restored, in the record's order
    HRESULT hrRecord = S_FALSE;               //!< the record's saves; S_FALSE: nothing to save
    HRESULT hrFolder = S_FALSE;               //!< the folder's removal; S_FALSE: not asked
    DWORD cLeft = 0;                          //!< records left, every tool's
};

CResult RunRestoreCommand(const CCommand& cmd);
std::wstring RestoreText(const COutcome& outcome, const CFailure& failure);
void AddRestoreJson(const COutcome& outcome, CJsonObject* pJson);
