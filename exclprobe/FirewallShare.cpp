#include "FirewallShare.h"

#include <objbase.h>

CFirewallShare::CFirewallShare(const CFirewall& firewall)
{
    // The marshaled pointer holds a reference of its own; this one ends here.
    CComPtrT<INetFwPolicy2> pPolicy;
    m_hr = firewall.GetPolicy(pPolicy.Put());
    if (SUCCEEDED(m_hr))
        m_hr = ::CoMarshalInterThreadInterfaceInStream(IID_INetFwPolicy2, pPolicy.Get(), m_pStream.Put());
    if (FAILED(m_hr))
        m_pStream.Release(); // a failed marshal leaves no stream to release
}

CFirewallShare::~CFirewallShare()
{
    if (!m_pStream)
        return;
    // The stream stands at the start of the marshaled pointer, as it was made.
    ::CoReleaseMarshalData(m_pStream.Get()); // fails only for data it could not read, which holds nothing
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
