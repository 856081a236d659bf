#pragma once
// query: the query server's answer for each name, in one session.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "PolicyView.h"
#include "Results.h"

class CJsonObject;
struct CCommand;

struct CQueryAnswer
{
    std::wstring strName;
    HRESULT hrResult = E_FAIL;  //!< the server's: S_OK only when every list it needed was read
    bool fFirewallOn = false;   //!< the answer, when hrResult succeeded; else it is unknown

    bool IsKnown() const { return SUCCEEDED(hrResult); }
};

struct CQueryOutcome : COutcome
{
    std::vector<CQueryAnswer> answers; //!< those that came, in the order asked
    bool fLocalPolicyRead = false;     //!< localPolicy was read (some answer came)
    CModifyStateView localPolicy;      //!< whether the local lists decide
};

CResult RunQueryCommand(const CCommand& cmd);
std::wstring QueryText(const COutcome& outcome, const CFailure& failure);
void AddQueryJson(const COutcome& outcome, CJsonObject* pJson);
