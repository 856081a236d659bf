#pragma once
// off and on: one set through the library, by name or by adapter, with its
// report per profile.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Results.h"
#include "exclhost.h"

class CJsonObject;
struct CCommand;

//! Said before a set, which still runs: the lists compare names exactly.
enum class EWarning
{
    NoConnection,       //!< no connection of this machine has the name, in any case
    OtherCase,          //!< one has it only in another case: strMatch
    ConnectionsUnknown, //!< the machine's connections could not be listed (hr)
    NotRecorded,        //!< after the set: its record could not be written (hr)
};

struct CWarning
{
    EWarning kind = EWarning::NoConnection;
    std::wstring strMatch;
    HRESULT hr = S_OK;
};

//! An off the administrators' fence refused (EXCLHOST_E_REFUSED_BY_POLICY),
//! as the library told it.
struct CFenceRefusal
{
    bool fRefused = false;
    std::wstring strReason;      //!< the library's words after the policy value's path
    bool fAdapter = false;       //!< an adapter has the name now: strDescription is its description
    std::wstring strDescription;
};

struct CSetOutcome : COutcome
{
    bool fFirewallOn = false;
    bool fWhatIf = false;
    std::wstring strName;
    std::wstring strAdapter; //!< a set by adapter: its GUID, as given; strName is then the name set
    DWORD dwExclsetExit = EXCLHOST_EXIT_CODE_NOT_RUN; //!< STILL_ACTIVE: it did not end
    std::vector<CWarning> warnings;
    CFenceRefusal refusal;
    //! The library's report: what changed (or would) in each current profile.
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
};

CResult RunOffCommand(const CCommand& cmd);
CResult RunOnCommand(const CCommand& cmd);
std::wstring SetText(const COutcome& outcome, const CFailure& failure);
void AddSetJson(const COutcome& outcome, CJsonObject* pJson);
