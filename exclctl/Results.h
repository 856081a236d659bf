#pragma once
// What each command found out: one value per run, from which the text and
// the JSON are both rendered, so that they cannot say different things. Each
// outcome's type is its command's own (in the command's header).

#include <windows.h>

#include <string>
#include <variant>

#include "CheckCommand.h"
#include "CommandSupport.h"
#include "CommandTable.h"
#include "ConnectionsCommand.h"
#include "HelpCommand.h"
#include "QueryCommand.h"
#include "ReconcileCommand.h"
#include "SetCommand.h"
#include "ShowCommand.h"

struct CResult
{
    const CCommandRow* pCommand = nullptr; //!< nullptr: no known command was given
    CFailure failure;
    //! monostate for a usage error or a failure before the command began.
    std::variant<std::monostate, CHelpOutcome, CSetOutcome, CQueryOutcome, CShowOutcome, CConnectionsOutcome,
                 CReconcileOutcome, CCheckOutcome>
        outcome;

    bool Ok() const { return failure.Ok(); }
};

//! A failed result of pCommand with only a failure to tell.
inline CResult FailedResult(const CCommandRow* pCommand, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    CResult result;
    result.pCommand = pCommand;
    result.failure.Record(status, hr, strWhat);
    return result;
}
