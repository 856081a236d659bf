#include "Firewall.h"

#include "ComHolders.h"
#include "Dbs.h"
#include "ExclusionList.h"

const long g_ProfileTypes[3] = {g_ProfileTable[0].lType, g_ProfileTable[1].lType, g_ProfileTable[2].lType};

namespace
{
void KeepFirstFailure(HRESULT* phrFirst, HRESULT hr)
{
    if (FAILED(hr) && SUCCEEDED(*phrFirst))
        *phrFirst = hr;
}
} // namespace

CFirewall::CFirewall()
{
    m_hrPolicy = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                    m_pPolicy.PutVoid());
    if (FAILED(m_hrPolicy))
        m_pPolicy.Release(); // a failed creation may leave anything there; it holds no reference
    else if (!m_pPolicy)
        m_hrPolicy = E_NOINTERFACE;
}

CFirewall::CFirewall(INetFwPolicy2* pPolicy, HRESULT hrNoPolicy)
    : m_hrPolicy(pPolicy ? S_OK : hrNoPolicy)
{
    if (pPolicy)
        pPolicy->AddRef();
    m_pPolicy.Reset(pPolicy);
    if (!m_pPolicy && SUCCEEDED(m_hrPolicy))
        m_hrPolicy = E_POINTER; // no object is never a success
}

HRESULT CFirewall::GetPolicy(INetFwPolicy2** ppPolicy) const
{
    *ppPolicy = m_pPolicy.CopyOut();
    return m_pPolicy ? S_OK : m_hrPolicy;
}

CFirewall::~CFirewall() = default;

// The mask of the current profiles; a failed read counts as no profile.
long CFirewall::CurrentProfiles(HRESULT* phrFirst)
{
    long lMask = 0;
    HRESULT hr = m_pPolicy->get_CurrentProfileTypes(&lMask);
    KeepFirstFailure(phrFirst, hr);
    return SUCCEEDED(hr) ? lMask : 0;
}

HRESULT CFirewall::IsInterfaceFirewallOn(BSTR bstrConnection, VARIANT_BOOL* pbFirewallOn)
{
    if (!m_pPolicy)
    {
        *pbFirewallOn = VARIANT_TRUE;
        return m_hrPolicy;
    }

    HRESULT hrFirst = S_OK;
    const long lMask = CurrentProfiles(&hrFirst);
    VARIANT_BOOL bResult = VARIANT_TRUE;
    for (long lProfileType : g_ProfileTypes)
    {
        if (!(lMask & lProfileType))
            continue;
        KeepFirstFailure(&hrFirst, GetInterfaceFirewall(bstrConnection, lProfileType, &bResult));
        if (bResult == VARIANT_FALSE)
            break;
    }
    *pbFirewallOn = bResult;
    return hrFirst;
}

HRESULT CFirewall::GetInterfaceFirewall(BSTR bstrConnection, long lProfileType,
                                        VARIANT_BOOL* pbFirewallOn)
{
    CUniqueVariant varList;
    bool fListed = false;
    HRESULT hr = m_pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfileType), varList.Put());
    if (SUCCEEDED(hr))
        hr = ExclFw::ExclusionList::Contains(varList.Get(), bstrConnection, &fListed);
    *pbFirewallOn = fListed ? VARIANT_FALSE : VARIANT_TRUE;
    return hr;
}

HRESULT CFirewall::InterfaceFirewallTurn(BSTR bstrConnection, long lProfileType, VARIANT_BOOL bFirewallOn,
                                         EProfileOutcome* pOutcome)
{
    EProfileOutcome outcome = EProfileOutcome::Failed;
    const HRESULT hr = TurnOne(bstrConnection, lProfileType, bFirewallOn, &outcome);
    if (pOutcome)
        *pOutcome = outcome;
    return hr;
}

HRESULT CFirewall::TurnOne(BSTR bstrConnection, long lProfileType, VARIANT_BOOL bFirewallOn,
                           EProfileOutcome* pOutcome)
{
    VARIANT_BOOL bCurrent = VARIANT_TRUE;
    HRESULT hr = GetInterfaceFirewall(bstrConnection, lProfileType, &bCurrent);
    if (FAILED(hr))
        return hr;
    if (bCurrent == bFirewallOn)
    {
        *pOutcome = EProfileOutcome::AlreadySo;
        return hr;
    }

    // Built from a fresh read: the write replaces the profile's whole list.
    CUniqueVariant varList;
    hr = m_pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfileType), varList.Put());
    if (FAILED(hr))
        return hr;

    CUniqueSafeArray psaNew;
    const HRESULT hrBuild =
        bFirewallOn == VARIANT_FALSE
            ? ExclFw::ExclusionList::BuildWith(varList.Get(), bstrConnection, psaNew.Put())
            : ExclFw::ExclusionList::BuildWithout(varList.Get(), bstrConnection, psaNew.Put());
    varList.Reset();
    if (FAILED(hrBuild))
        return hrBuild;
    if (!psaNew.Get())
    {
        *pOutcome = EProfileOutcome::AlreadySo; // the fresh read had no entries left
        return hr;
    }

    CUniqueVariant varNew;
    varNew.SetArray(psaNew.Release());
    hr = m_pPolicy->put_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfileType), varNew.Get());
    if (FAILED(hr))
        g_Dbs.Trace(L"CFirewall::InterfaceFirewallTurn failed error=%0x", hr);
    else
        *pOutcome = bFirewallOn == VARIANT_FALSE ? EProfileOutcome::Added : EProfileOutcome::Removed;
    return hr;
}

HRESULT CFirewall::InterfaceFirewallTurnAll(BSTR bstrConnection, VARIANT_BOOL bFirewallOn)
{
    return InterfaceFirewallTurnWithin(bstrConnection, bFirewallOn, kAllProfiles);
}

HRESULT CFirewall::InterfaceFirewallTurnWithin(BSTR bstrConnection, VARIANT_BOOL bFirewallOn, long lWithin,
                                               CProfileOutcomes* pOutcomes)
{
    CProfileOutcomes outcomes;
    if (!m_pPolicy)
    {
        if (pOutcomes)
            *pOutcomes = outcomes;
        return m_hrPolicy;
    }

    HRESULT hrFirst = S_OK;
    const long lCurrent = CurrentProfiles(&hrFirst);
    if (FAILED(hrFirst))
    {
        // Every outcome NotTouched: which profile is current is not known.
        if (pOutcomes)
            *pOutcomes = outcomes;
        return hrFirst;
    }
    for (size_t i = 0; i < _countof(g_ProfileTypes); ++i)
    {
        const long lProfileType = g_ProfileTypes[i];
        if (!(lCurrent & lProfileType))
            outcomes.aOutcome[i] = EProfileOutcome::NotCurrent;
        else if (!(lWithin & lProfileType))
            outcomes.aOutcome[i] = EProfileOutcome::NotAsked;
        else
            KeepFirstFailure(&hrFirst,
                             InterfaceFirewallTurn(bstrConnection, lProfileType, bFirewallOn, &outcomes.aOutcome[i]));
    }
    if (pOutcomes)
        *pOutcomes = outcomes;
    return hrFirst;
}
