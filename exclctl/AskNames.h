#pragma once
// Names asked of the query server in one session, for every command that
// asks it: the session's opening, each name's answer, and its closing, with
// their failures recorded the same way.

#include <windows.h>

#include <string>
#include <vector>

#include "CommandSupport.h"

struct CAskedName
{
    HRESULT hrAsked = E_FAIL;   //!< S_OK when the server answered; else why not (E_FAIL: not reached)
    HRESULT hrResult = E_FAIL;  //!< the server's result: S_OK when every list it needed was read
    bool fFirewallOn = true;    //!< the answer, when both results succeeded; else it is unknown

    bool IsKnown() const { return SUCCEEDED(hrAsked) && SUCCEEDED(hrResult); }
};

//! One answer per name, in the order given. A name the pipe cannot carry is
//! not asked (its hrAsked says why); after a broken exchange no name is. A
//! session that cannot be opened is recorded as kExitServerNotAvailable and
//! given as every name's hrAsked; a broken exchange, an answer from lists
//! not all read and a failed close are recorded as statusFailed.
std::vector<CAskedName> AskNames(const std::wstring& strExclprobe, const std::vector<std::wstring>& names,
                                 EExitStatus statusFailed, CFailure* pFailure);
