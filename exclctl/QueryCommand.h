#pragma once
// query: the query server's answer for each name, in one session.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "PolicyView.h"

class CJsonObject;

struct CQueryAnswer
{
    std::wstring strName;
    HRESULT hrResult = E_FAIL;  //!< the server's: S_OK only when every list it needed was read
    bool fFirewallOn = false;   //!< the answer, when hrResult succeeded; else it is unknown

    bool IsKnown() const { return SUCCEEDED(hrResult); }
};

struct CQueryOutcome
{
    std::vector<CQueryAnswer> answers; //!< those that came, in the order asked
    bool fLocalPolicyRead = false;     //!< localPolicy was read (some answer came)
    CModifyStateView localPolicy;      //!< whether the local lists decide
};

std::wstring OutcomeText(const CQueryOutcome& query, const CFailure& failure);
void AddOutcomeJson(const CQueryOutcome& query, CJsonObject* pJson);
