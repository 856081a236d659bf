#include "FirewallShare.h"

#include <objbase.h>

CFirewallShare::CFirewallShare(const CFirewall& firewall)
{
    INetFwPolicy2* pPolicy = nullptr;
    m_hr = firewall.GetPolicy(&pPolicy);
    if (SUCCEEDED(m_hr))
        m_hr = ::CoMarshalInterThreadInterfaceInStream(IID_INetFwPolicy2, pPolicy, &m_pStream);
    if (FAILED(m_hr))
        m_pStream = nullptr;
    if (pPolicy)
        pPolicy->Release(); // the marshaled pointer holds a reference of its own
}

CFirewallShare::~CFirewallShare()
{
    if (!m_pStream)
        return;
    // The stream stands at the start of the marshaled pointer, as it was made.
    ::CoReleaseMarshalData(m_pStream); // fails only for data it could not read, which holds nothing
    m_pStream->Release();
}

HRESULT TakeSharedPolicy(HRESULT hrShare, IStream* pStream, INetFwPolicy2** ppPolicy)
{
    *ppPolicy = nullptr;
    if (FAILED(hrShare))
        return hrShare;
    HRESULT hr = ::CoGetInterfaceAndReleaseStream(pStream, IID_INetFwPolicy2, reinterpret_cast<void**>(ppPolicy));
    if (SUCCEEDED(hr) && !*ppPolicy)
        hr = E_NOINTERFACE;
    return hr;
}

void DropSharedPolicy(IStream* pStream)
{
    if (pStream)
        pStream->Release();
}
