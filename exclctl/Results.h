#pragma once
// What each command found out: one value per run, from which the text and
// the JSON are both rendered, so that they cannot say different things.

#include <windows.h>

#include <string>
#include <variant>
#include <vector>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "PolicyView.h"
#include "exclhost.h"

//! Why a run did not succeed; status kExitDone when it did.
struct CFailure
{
    EExitStatus status = kExitDone;
    HRESULT hr = S_OK;              //!< the code behind it; S_OK when there is none (usage)
    std::wstring strWhat;           //!< what failed, in words, with names already quoted
    std::wstring strConnection;     //!< the name it concerns, when fHasConnection
    bool fHasConnection = false;
};

struct CHelpOutcome
{
};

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

struct CSetOutcome
{
    bool fFirewallOn = false;
    bool fWhatIf = false;
    std::wstring strName;
    std::wstring strAdapter; //!< a set by adapter: its GUID, as given; strName is then the name set
    DWORD dwExclsetExit = EXCLHOST_EXIT_CODE_NOT_RUN; //!< STILL_ACTIVE: it did not end
    std::vector<CWarning> warnings;
    //! The library's report: what changed (or would) in each current profile.
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
};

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

struct CShowOutcome
{
    CPolicyView view;
};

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

struct CConnectionsOutcome
{
    std::vector<CConnectionView> connections; //!< in the platform's order
    CPolicyView policy;
    std::vector<CStaleEntry> stale;           //!< per profile in the walk order, in each list's order
    //! The record, one step per record of a reconcile's what-if: the adapter
    //! and name of each, and whether the adapter still has the name.
    std::vector<EXCLHOST_RECONCILE_STEP> records;
};

struct CReconcileOutcome
{
    bool fWhatIf = false;
    std::vector<EXCLHOST_RECONCILE_STEP> steps; //!< one per record, in the record's order
    HRESULT hrRecord = S_FALSE;                 //!< the record's save; S_FALSE: nothing to save
};

struct CResult
{
    ECommand command = ECommand::None;
    CFailure failure;
    //! monostate for a usage error or a failure before the command began.
    std::variant<std::monostate, CHelpOutcome, CSetOutcome, CQueryOutcome, CShowOutcome, CConnectionsOutcome,
                 CReconcileOutcome>
        outcome;

    bool Ok() const { return failure.status == kExitDone; }
};

//! A failed result of command with only a failure to tell.
CResult FailedResult(ECommand command, EExitStatus status, HRESULT hr, const std::wstring& strWhat);
