#pragma once
// Fault injection: which fault a call meets, and the names of the call kinds
// as the log and the tool spell them.

#include <windows.h>

#include <string>
#include <vector>

#include "StandinState.h"

namespace Standin
{
struct CFaultOutcome
{
    bool fFired = false;   // the call must fail with hr and do nothing else
    HRESULT hr = S_OK;
    bool fChanged = false; // a count moved or a fault ran out: save the state
};

//! The first fault of the call's kind whose profile matches (0 matches any;
//! Create and Mask calls have no profile and match every fault of their kind)
//! decides alone (ModifyState calls have no profile either): while its skip
//! count is positive the call passes and the count drops; otherwise it fires, and a fault with a positive times count
//! is removed when that count runs out. Later faults wait their turn.
CFaultOutcome ConsumeFault(std::vector<CFault>* pFaults, ECall call, long lProfile);

//! "create", "mask", "get", "put", "modify-state".
const wchar_t* CallName(ECall call);
bool ParseCallName(const std::wstring& strName, ECall* pCall);
} // namespace Standin
