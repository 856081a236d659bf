#pragma once
// connections: the machine's connections, the query server's answer for
// each, and the list entries that name none of them.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "FenceView.h"
#include "PolicyView.h"
#include "Results.h"
#include "exclhost.h"

class CJsonObject;
struct CCommand;

//! One of the machine's connections and the query server's answer for it.
struct CConnectionView
{
    std::wstring strAdapterGuid;
    std::wstring strName;
    std::wstring strDescription;
    std::wstring strType;
    bool fUp = false;
    HRESULT hrAsked = E_FAIL;   //!< S_OK when the server answered; else why not (a name too long to ask)
    HRESULT hrResult = E_FAIL;  //!< the server's result: S_OK when every list it needed was read
    bool fFirewallOn = true;    //!< the answer, when both results succeeded; else it is unknown

    bool IsKnown() const { return SUCCEEDED(hrAsked) && SUCCEEDED(hrResult); }
};

//! A list entry that names no connection of this machine.
struct CStaleEntry
{
    long lProfile = 0;
    std::wstring strName;
    std::wstring strOtherCase; //!< the connection it names in another case; empty when none
};

struct CConnectionsOutcome : COutcome
{
    std::vector<CConnectionView> connections; //!< in the platform's order
    CPolicyView policy;
    std::vector<CStaleEntry> stale;           //!< per profile in the walk order, in each list's order
    //! The record as the library reads it (ExclHostReadRecord): per entry
    //! its adapter, name and the profiles it holds the name in.
    std::vector<EXCLHOST_RECORD_ENTRY> records;
    //! The administrators' fence, and by it whether an off is allowed for each connection.
    CFenceView fence;
};

CResult RunConnectionsCommand(const CCommand& cmd);
std::wstring ConnectionsText(const COutcome& outcome, const CFailure& failure);
void AddConnectionsJson(const COutcome& outcome, CJsonObject* pJson);
