#pragma once
// A stand-in fault read as a sentence, every part named:
//
//   state.faults.push_back(Fault(ECall::Get).Profile(4).Fails(E_ACCESSDENIED).After(1).Times(2));
//
// What a row leaves out is the fault's own default: any profile, E_FAIL, from
// the first matching call, for ever (Standin::CFault).

#include <windows.h>

#include "StandinState.h"

class CFaultBuilder
{
public:
    explicit CFaultBuilder(Standin::ECall call) { m_fault.call = call; }

    //! Only calls on this profile (0: any).
    CFaultBuilder Profile(long lProfile) const { return With(&Standin::CFault::lProfile, lProfile); }
    CFaultBuilder Fails(HRESULT hr) const { return With(&Standin::CFault::hr, hr); }
    //! Lets this many matching calls pass first.
    CFaultBuilder After(unsigned cSkip) const { return With(&Standin::CFault::cSkip, cSkip); }
    //! Fails this many calls, then is gone (0: for ever).
    CFaultBuilder Times(unsigned cTimes) const { return With(&Standin::CFault::cTimes, cTimes); }

    //! Implicit, so that a row reads as the fault it builds.
    operator Standin::CFault() const { return m_fault; }

private:
    template <typename T>
    CFaultBuilder With(T Standin::CFault::*pField, T value) const
    {
        CFaultBuilder copy = *this;
        copy.m_fault.*pField = value;
        return copy;
    }

    Standin::CFault m_fault;
};

inline CFaultBuilder Fault(Standin::ECall call)
{
    return CFaultBuilder(call);
}
