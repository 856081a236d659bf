#include "FakePolicy.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include "ListVariant.h"
#include "StandinRender.h"

// A list that cannot be built is a fault of the test itself.
void CFakePolicy::SetList(long lProfile, const Standin::CList& list)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::MakeListVariant(list, m_lists[lProfile].Put()));
}

void CFakePolicy::SetRawList(long lProfile, const VARIANT& var)
{
    // A raw copy, so that malformed values survive as they are.
    VARIANT* pvarStored = m_lists[lProfile].Put();
    *pvarStored = var;
    if (V_VT(&var) & VT_ARRAY && V_ARRAY(&var))
    {
        V_ARRAY(pvarStored) = nullptr; // never an alias of the caller's array
        ASSERT_HRESULT_SUCCEEDED(::SafeArrayCopy(V_ARRAY(&var), &V_ARRAY(pvarStored)));
    }
    else if (V_VT(&var) == VT_BSTR)
        V_BSTR(pvarStored) = ::SysAllocStringLen(V_BSTR(&var), ::SysStringLen(V_BSTR(&var)));
}

std::wstring CFakePolicy::ListOf(long lProfile) const
{
    auto it = m_lists.find(lProfile);
    if (it == m_lists.end())
        return L"empty";
    return Standin::RenderVariant(it->second.Get());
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
    return ::VariantCopy(pvar, it->second.AddressOf());
}

STDMETHODIMP CFakePolicy::put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType, VARIANT var)
{
    const long lProfile = profileType;
    m_calls.push_back(L"put " + std::to_wstring(lProfile) + L" " + Standin::RenderVariant(var));
    auto it = m_hrPut.find(lProfile);
    if (it != m_hrPut.end() && FAILED(it->second))
        return it->second;
    if (V_VT(&var) != (VT_ARRAY | VT_VARIANT))
        return E_INVALIDARG;
    return ::VariantCopy(m_lists[lProfile].Put(), &var);
}

HRESULT CFakePolicy::Unexpected(const char* pszMethod)
{
    ADD_FAILURE() << "unexpected call of INetFwPolicy2::" << pszMethod;
    return E_NOTIMPL;
}

#define EXCLFW_FAKE_UNEXPECTED(method, params) \
    STDMETHODIMP CFakePolicy::method params { return Unexpected(#method); }

EXCLFW_POLICY2_NOT_OFFERED(EXCLFW_FAKE_UNEXPECTED)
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
