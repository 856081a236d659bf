#pragma once
// What a command found out: one value per run, from which the text and the
// JSON are both rendered, so that they cannot say different things. The
// outcome's type is its command's own (in the command's file); this header
// knows none of them.

#include <windows.h>

#include <memory>
#include <string>

#include "CommandSupport.h"

struct CCommandRow;

//! The base of every command's outcome; only the command's own renderers
//! look inside.
struct COutcome
{
    virtual ~COutcome() = default;
};

struct CResult
{
    const CCommandRow* pCommand = nullptr; //!< nullptr: no known command was given
    CFailure failure;
    //! Made by pCommand's runner; null for a usage error or a failure before
    //! the command began.
    std::shared_ptr<COutcome> pOutcome;

    bool Ok() const { return failure.Ok(); }

    //! A new outcome of the runner's own type, in place (so that it is never
    //! copied half made).
    template <class TOutcome>
    TOutcome& Emplace()
    {
        auto pNew = std::make_shared<TOutcome>();
        TOutcome& outcome = *pNew;
        pOutcome = std::move(pNew);
        return outcome;
    }
};

//! The outcome as its command's type: a renderer is only ever given the
//! outcome its own row's runner made.
template <class TOutcome>
const TOutcome& OutcomeOf(const COutcome& outcome)
{
    return static_cast<const TOutcome&>(outcome);
}

//! A failed result of pCommand with only a failure to tell.
inline CResult FailedResult(const CCommandRow* pCommand, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    CResult result;
    result.pCommand = pCommand;
    result.failure.Record(status, hr, strWhat);
    return result;
}
