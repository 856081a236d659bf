#include "Fence.h"

#include <stdio.h>

#include "ExclusionList.h"

namespace ExclFw::Fence
{
CDecision Decide(const CPolicy& policy, const wchar_t* pchName, size_t cchName, const std::vector<CAdapter>& adapters,
                 HRESULT hrAdapters)
{
    CDecision decision;
    decision.policy = policy;
    switch (policy.ePolicy)
    {
    case EPolicy::Absent:
        decision.fAllowed = true;
        return decision;
    case EPolicy::Unreadable:
        return decision;
    case EPolicy::InForce:
        break;
    }
    if (FAILED(hrAdapters))
    {
        decision.hrAdapters = hrAdapters;
        return decision;
    }
    for (const CAdapter& adapter : adapters)
    {
        bool fEqual = false;
        const HRESULT hr = ExclusionList::NameEquals(pchName, cchName, adapter.strName.data(), adapter.strName.size(),
                                                     &fEqual);
        if (FAILED(hr))
        {
            // A name that could not be compared might have been this one.
            decision.hrAdapters = hr;
            return decision;
        }
        if (!fEqual)
            continue;
        const bool fFirstOfName = !decision.fNameFound;
        decision.fNameFound = true;
        for (const std::wstring& strPattern : policy.patterns)
        {
            if (PatternMatches(strPattern.c_str(), adapter.strDescription.c_str()))
            {
                decision.fAllowed = true;
                decision.strDescription = adapter.strDescription;
                decision.strPattern = strPattern;
                decision.strRefusedDescription.clear();
                return decision;
            }
        }
        // Names are unique among adapters, but nothing here relies on it:
        // another adapter of the same name may still match.
        if (fFirstOfName)
            decision.strRefusedDescription = adapter.strDescription;
    }
    return decision;
}

CDecision CheckOff(const wchar_t* pchName, size_t cchName)
{
    const CPolicy policy = ReadPolicy();
    std::vector<CAdapter> adapters;
    HRESULT hrAdapters = S_OK;
    if (policy.ePolicy == EPolicy::InForce)
        hrAdapters = ListAdapters(&adapters);
    return Decide(policy, pchName, cchName, adapters, hrAdapters);
}

std::wstring Reason(const CDecision& decision)
{
    wchar_t szCode[16] = {};
    switch (decision.policy.ePolicy)
    {
    case EPolicy::Absent:
        return L"no policy limits the adapters";
    case EPolicy::Unreadable:
        _snwprintf(szCode, _countof(szCode) - 1, L"%08lx", static_cast<unsigned long>(decision.policy.hrUnreadable));
        return std::wstring(L"the policy AllowedAdapters could not be read, error=") + szCode;
    case EPolicy::InForce:
        break;
    }
    if (decision.fAllowed)
        return L"the adapter \"" + decision.strDescription + L"\" matches the allowed pattern \"" +
               decision.strPattern + L"\"";
    if (FAILED(decision.hrAdapters))
    {
        _snwprintf(szCode, _countof(szCode) - 1, L"%08lx", static_cast<unsigned long>(decision.hrAdapters));
        return std::wstring(L"the adapters could not be read, error=") + szCode;
    }
    if (decision.policy.patterns.empty())
        return L"the policy AllowedAdapters allows no adapter";
    if (decision.fNameFound)
        return L"the adapter \"" + decision.strRefusedDescription +
               L"\" of that connection name matches no pattern of the policy AllowedAdapters";
    return L"no adapter has that connection name (the policy AllowedAdapters allows an off by the adapter's description)";
}
} // namespace ExclFw::Fence
