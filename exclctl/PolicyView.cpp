#include "PolicyView.h"

#include <netfw.h>

#include "ComHolders.h"
#include "ExclusionList.h"

namespace
{
struct CProfileName
{
    long lType;
    const wchar_t* pszName;
};

const CProfileName kProfiles[3] = {{NET_FW_PROFILE2_DOMAIN, L"domain"},
                                   {NET_FW_PROFILE2_PRIVATE, L"private"},
                                   {NET_FW_PROFILE2_PUBLIC, L"public"}};

// The one interface pointer of the view, released on every path.
class CPolicyPtr
{
public:
    CPolicyPtr() = default;
    ~CPolicyPtr()
    {
        if (m_p)
            m_p->Release();
    }
    CPolicyPtr(const CPolicyPtr&) = delete;
    CPolicyPtr& operator=(const CPolicyPtr&) = delete;
    INetFwPolicy2* operator->() const { return m_p; }
    INetFwPolicy2* Get() const { return m_p; }
    void** Put() { return reinterpret_cast<void**>(&m_p); }

private:
    INetFwPolicy2* m_p = nullptr;
};

HRESULT ReadList(INetFwPolicy2* pPolicy, CProfileView* pView)
{
    CUniqueVariant varList;
    HRESULT hr = pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(pView->lType), varList.Put());
    if (FAILED(hr))
        return hr;
    // The shape is checked before anything is read as a list.
    hr = ExclusionList::CheckShape(varList.Get());
    if (FAILED(hr) || varList.Type() == VT_EMPTY)
        return hr;
    SAFEARRAY* psa = V_ARRAY(&varList.Get());
    LONG lLower = 0;
    LONG lUpper = -1;
    hr = ::SafeArrayGetLBound(psa, 1, &lLower);
    if (SUCCEEDED(hr))
        hr = ::SafeArrayGetUBound(psa, 1, &lUpper);
    for (LONG i = lLower; SUCCEEDED(hr) && i <= lUpper; ++i)
    {
        CUniqueVariant varEntry;
        hr = ::SafeArrayGetElement(psa, &i, varEntry.Put());
        if (FAILED(hr))
            break;
        CEntryView entry;
        entry.vt = varEntry.Type();
        if (entry.IsName() && V_BSTR(&varEntry.Get()))
            entry.strName.assign(V_BSTR(&varEntry.Get()), ::SysStringLen(V_BSTR(&varEntry.Get())));
        pView->entries.push_back(entry);
    }
    return hr;
}
} // namespace

CPolicyView ReadPolicy()
{
    CPolicyView view;
    for (int i = 0; i < 3; ++i)
    {
        view.profiles[i].lType = kProfiles[i].lType;
        view.profiles[i].pszName = kProfiles[i].pszName;
    }
    CComApartment apartment(COINIT_APARTMENTTHREADED);
    view.hr = apartment.Result();
    if (FAILED(view.hr))
        return view;
    CPolicyPtr pPolicy;
    view.hr = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                 pPolicy.Put());
    if (FAILED(view.hr))
        return view;
    view.hr = pPolicy->get_CurrentProfileTypes(&view.lMask);
    if (FAILED(view.hr))
        return view;
    for (auto& profile : view.profiles)
        profile.hrList = ReadList(pPolicy.Get(), &profile);
    return view;
}
