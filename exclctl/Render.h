#pragma once
// A result as a person reads it and as a program reads it, from the same value.

#include <string>

#include "Results.h"

struct CRendered
{
    EExitStatus status = kExitInternalError;
    std::wstring strOut;
    std::wstring strErr;
};

//! Text: what the command found on stdout, a failure on stderr.
CRendered RenderText(const CResult& result);
//! Exactly one JSON object (and a line end) on stdout, nothing on stderr.
CRendered RenderJson(const CResult& result);

//! "what failed: the code's text (0x...)", without line end.
std::wstring FailureSentence(const CFailure& failure);
