#include "FakePolicy.h"

#include <gtest/gtest.h>

#include <oleauto.h>

namespace
{
VARIANT MakeVariant(const CFakeList& list)
{
    VARIANT var;
    ::VariantInit(&var);
    if (list.fEmpty)
        return var;
    SAFEARRAYBOUND bound = {static_cast<ULONG>(list.entries.size()), list.lLowerBound};
    SAFEARRAY* psa = ::SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        VARIANT varEntry;
        ::VariantInit(&varEntry);
        if (list.entries[i].fString)
        {
            V_VT(&varEntry) = VT_BSTR;
            V_BSTR(&varEntry) = ::SysAllocStringLen(list.entries[i].strName.data(),
                                                    static_cast<UINT>(list.entries[i].strName.size()));
        }
        else
        {
            V_VT(&varEntry) = VT_I4;
            V_I4(&varEntry) = list.entries[i].lValue;
        }
        LONG lIndex = list.lLowerBound + static_cast<LONG>(i);
        ::SafeArrayPutElement(psa, &lIndex, &varEntry);
        ::VariantClear(&varEntry);
    }
    V_VT(&var) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&var) = psa;
    return var;
}

std::wstring Quote(const BSTR bstr)
{
    std::wstring str = L"\"";
    for (UINT i = 0; i < ::SysStringLen(bstr); ++i)
    {
        if (bstr[i] == L'\n')
            str += L"\\n";
        else if (bstr[i] == L'\r')
            str += L"\\r";
        else
            str += bstr[i];
    }
    return str + L"\"";
}
} // namespace

CFakeList Listed(const std::vector<std::wstring>& names, LONG lLowerBound)
{
    CFakeList list;
    list.fEmpty = false;
    list.lLowerBound = lLowerBound;
    for (const std::wstring& strName : names)
        list.entries.push_back({strName, true, 0});
    return list;
}

std::wstring Render(const VARIANT& varList)
{
    if (V_VT(&varList) == VT_EMPTY)
        return L"empty";
    if (V_VT(&varList) != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(&varList) ||
        ::SafeArrayGetDim(V_ARRAY(&varList)) != 1)
        return L"<vt=" + std::to_wstring(V_VT(&varList)) + L">";
    SAFEARRAY* psa = V_ARRAY(&varList);
    LONG lLower = 0, lUpper = -1;
    ::SafeArrayGetLBound(psa, 1, &lLower);
    ::SafeArrayGetUBound(psa, 1, &lUpper);
    std::wstring str = L"[lb=" + std::to_wstring(lLower);
    for (LONG i = lLower; i <= lUpper; ++i)
    {
        VARIANT varEntry;
        ::VariantInit(&varEntry);
        ::SafeArrayGetElement(psa, &i, &varEntry);
        if (V_VT(&varEntry) == VT_BSTR)
            str += L" " + Quote(V_BSTR(&varEntry));
        else if (V_VT(&varEntry) == VT_I4)
            str += L" i4:" + std::to_wstring(V_I4(&varEntry));
        else
            str += L" <vt=" + std::to_wstring(V_VT(&varEntry)) + L">";
        ::VariantClear(&varEntry);
    }
    return str + L"]";
}

CFakePolicy::CFakePolicy() = default;

CFakePolicy::~CFakePolicy()
{
    for (auto& item : m_lists)
        ::VariantClear(&item.second);
}

void CFakePolicy::SetList(long lProfile, const CFakeList& list)
{
    VARIANT var = MakeVariant(list);
    SetRawList(lProfile, var);
    ::VariantClear(&var);
}

void CFakePolicy::SetRawList(long lProfile, const VARIANT& var)
{
    VARIANT& varStored = m_lists[lProfile];
    ::VariantClear(&varStored);
    ::VariantInit(&varStored);
    // A raw copy, so that malformed values survive as they are.
    varStored = var;
    if (V_VT(&var) & VT_ARRAY && V_ARRAY(&var))
        ::SafeArrayCopy(V_ARRAY(&var), &V_ARRAY(&varStored));
    else if (V_VT(&var) == VT_BSTR)
        V_BSTR(&varStored) = ::SysAllocStringLen(V_BSTR(&var), ::SysStringLen(V_BSTR(&var)));
}

std::wstring CFakePolicy::ListOf(long lProfile) const
{
    auto it = m_lists.find(lProfile);
    if (it == m_lists.end())
        return L"empty";
    return Render(it->second);
}

STDMETHODIMP CFakePolicy::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_INetFwPolicy2)
    {
        *ppv = static_cast<INetFwPolicy2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CFakePolicy::AddRef()
{
    return ++m_cRef;
}

STDMETHODIMP_(ULONG) CFakePolicy::Release()
{
    EXPECT_GT(m_cRef, 1u) << "the code under test released a reference it did not hold";
    if (--m_cRef == 1)
        m_calls.emplace_back(L"release");
    return m_cRef;
}

STDMETHODIMP CFakePolicy::get_CurrentProfileTypes(LONG* plMask)
{
    m_calls.emplace_back(L"mask");
    if (FAILED(m_hrMask))
        return m_hrMask;
    *plMask = m_lMask;
    return m_hrMask;
}

STDMETHODIMP CFakePolicy::get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType, VARIANT* pvar)
{
    const long lProfile = profileType;
    m_calls.push_back(L"get " + std::to_wstring(lProfile));
    EXPECT_EQ(V_VT(pvar), VT_EMPTY) << "the out VARIANT must arrive initialised";
    const size_t iRead = m_cReads[lProfile]++;
    auto itFail = m_hrGet.find(lProfile);
    if (itFail != m_hrGet.end() && iRead < itFail->second.size() && FAILED(itFail->second[iRead]))
        return itFail->second[iRead];
    auto it = m_lists.find(lProfile);
    if (it == m_lists.end())
        return S_OK;
    return ::VariantCopy(pvar, &it->second);
}

STDMETHODIMP CFakePolicy::put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType, VARIANT var)
{
    const long lProfile = profileType;
    m_calls.push_back(L"put " + std::to_wstring(lProfile) + L" " + Render(var));
    auto it = m_hrPut.find(lProfile);
    if (it != m_hrPut.end() && FAILED(it->second))
        return it->second;
    if (V_VT(&var) != (VT_ARRAY | VT_VARIANT))
        return E_INVALIDARG;
    VARIANT& varStored = m_lists[lProfile];
    ::VariantClear(&varStored);
    return ::VariantCopy(&varStored, &var);
}

HRESULT CFakePolicy::Unexpected(const char* pszMethod)
{
    ADD_FAILURE() << "unexpected call of INetFwPolicy2::" << pszMethod;
    return E_NOTIMPL;
}

#define EXCLFW_FAKE_UNEXPECTED(method, params) \
    STDMETHODIMP CFakePolicy::method params { return Unexpected(#method); }

EXCLFW_FAKE_UNEXPECTED(GetTypeInfoCount, (UINT*))
EXCLFW_FAKE_UNEXPECTED(GetTypeInfo, (UINT, LCID, ITypeInfo**))
EXCLFW_FAKE_UNEXPECTED(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
EXCLFW_FAKE_UNEXPECTED(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))
EXCLFW_FAKE_UNEXPECTED(get_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(put_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
EXCLFW_FAKE_UNEXPECTED(get_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(put_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
EXCLFW_FAKE_UNEXPECTED(get_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(put_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
EXCLFW_FAKE_UNEXPECTED(get_UnicastResponsesToMulticastBroadcastDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(put_UnicastResponsesToMulticastBroadcastDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
EXCLFW_FAKE_UNEXPECTED(get_Rules, (INetFwRules**))
EXCLFW_FAKE_UNEXPECTED(get_ServiceRestriction, (INetFwServiceRestriction**))
EXCLFW_FAKE_UNEXPECTED(EnableRuleGroup, (LONG, BSTR, VARIANT_BOOL))
EXCLFW_FAKE_UNEXPECTED(IsRuleGroupEnabled, (LONG, BSTR, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(RestoreLocalFirewallDefaults, ())
EXCLFW_FAKE_UNEXPECTED(get_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
EXCLFW_FAKE_UNEXPECTED(put_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
EXCLFW_FAKE_UNEXPECTED(get_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
EXCLFW_FAKE_UNEXPECTED(put_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
EXCLFW_FAKE_UNEXPECTED(get_IsRuleGroupCurrentlyEnabled, (BSTR, VARIANT_BOOL*))
EXCLFW_FAKE_UNEXPECTED(get_LocalPolicyModifyState, (NET_FW_MODIFY_STATE*))

CFakePolicyRegistration::CFakePolicyRegistration(CFakePolicy* pPolicy, HRESULT hrCreate)
    : m_pPolicy(pPolicy), m_hrCreate(hrCreate)
{
    const HRESULT hr = ::CoRegisterClassObject(CLSID_NetFwPolicy2, this, CLSCTX_INPROC_SERVER,
                                               REGCLS_MULTIPLEUSE, &m_dwCookie);
    EXPECT_EQ(hr, S_OK) << "cannot register the fake policy class object";
}

CFakePolicyRegistration::~CFakePolicyRegistration()
{
    if (m_dwCookie)
        ::CoRevokeClassObject(m_dwCookie);
}

STDMETHODIMP CFakePolicyRegistration::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
    {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CFakePolicyRegistration::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv)
{
    ++m_cCreated;
    *ppv = nullptr;
    if (pOuter)
        return CLASS_E_NOAGGREGATION;
    if (FAILED(m_hrCreate))
        return m_hrCreate;
    return m_pPolicy->QueryInterface(riid, ppv);
}
