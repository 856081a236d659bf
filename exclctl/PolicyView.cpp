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

HRESULT ReadList(INetFwPolicy2* pPolicy, CProfileView* pView)
{
    CUniqueVariant varList;
    HRESULT hr = pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(pView->lType), varList.Put());
    if (FAILED(hr))
        return hr;
    return ExclusionList::ForEachEntry(varList.Get(), [pView](const VARIANT& varEntry) {
        CEntryView entry;
        entry.vt = V_VT(&varEntry);
        if (entry.IsName() && V_BSTR(&varEntry))
            entry.strName.assign(V_BSTR(&varEntry), ::SysStringLen(V_BSTR(&varEntry)));
        pView->entries.push_back(entry);
        return S_OK;
    });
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
    CComPtrT<INetFwPolicy2> pPolicy;
    view.hr = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                 pPolicy.PutVoid());
    if (FAILED(view.hr))
        return view;
    view.hr = pPolicy->get_CurrentProfileTypes(&view.lMask);
    if (FAILED(view.hr))
        return view;
    for (auto& profile : view.profiles)
        profile.hrList = ReadList(pPolicy.Get(), &profile);
    return view;
}
