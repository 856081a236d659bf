#include "StandinFaults.h"

namespace Standin
{
namespace
{
struct CCallName
{
    ECall call;
    const wchar_t* pszName;
};

constexpr CCallName kCallNames[] = {
    {ECall::Create, L"create"},
    {ECall::Mask, L"mask"},
    {ECall::Get, L"get"},
    {ECall::Put, L"put"},
    {ECall::ModifyState, L"modify-state"},
};

bool HasProfile(ECall call) { return call == ECall::Get || call == ECall::Put; }

bool Matches(const CFault& fault, ECall call, long lProfile)
{
    if (fault.call != call)
        return false;
    return !HasProfile(call) || fault.lProfile == 0 || fault.lProfile == lProfile;
}
} // namespace

CFaultOutcome ConsumeFault(std::vector<CFault>* pFaults, ECall call, long lProfile)
{
    CFaultOutcome outcome;
    for (auto it = pFaults->begin(); it != pFaults->end(); ++it)
    {
        if (!Matches(*it, call, lProfile))
            continue;
        outcome.fChanged = true;
        if (it->cSkip > 0)
        {
            --it->cSkip;
            return outcome;
        }
        outcome.fFired = true;
        outcome.hr = it->hr;
        if (it->cTimes == 0)
            outcome.fChanged = false; // fires for ever: nothing to count
        else if (--it->cTimes == 0)
            pFaults->erase(it);
        return outcome;
    }
    return outcome;
}

const wchar_t* CallName(ECall call)
{
    for (const CCallName& name : kCallNames)
        if (name.call == call)
            return name.pszName;
    return L"?";
}

bool ParseCallName(const std::wstring& strName, ECall* pCall)
{
    for (const CCallName& name : kCallNames)
    {
        if (strName == name.pszName)
        {
            *pCall = name.call;
            return true;
        }
    }
    return false;
}
} // namespace Standin
