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

struct CSetOutcome
{
    bool fFirewallOn = false;
    std::wstring strName;
    DWORD dwExclsetExit = EXCLHOST_EXIT_CODE_NOT_RUN; //!< STILL_ACTIVE: it did not end
};

struct CQueryAnswer
{
    std::wstring strName;
    HRESULT hrResult = E_FAIL;  //!< the server's: S_OK only when every list it needed was read
    bool fFirewallOn = false;
};

struct CQueryOutcome
{
    std::vector<CQueryAnswer> answers; //!< those that came, in the order asked
};

struct CShowOutcome
{
    CPolicyView view;
};

struct CResult
{
    ECommand command = ECommand::None;
    CFailure failure;
    //! monostate for a usage error or a failure before the command began.
    std::variant<std::monostate, CHelpOutcome, CSetOutcome, CQueryOutcome, CShowOutcome> outcome;

    bool Ok() const { return failure.status == kExitDone; }
};

//! A failed result of command with only a failure to tell.
CResult FailedResult(ECommand command, EExitStatus status, HRESULT hr, const std::wstring& strWhat);
