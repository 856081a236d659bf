#include "Policy.h"

#include "CallLines.h"
#include "ListVariant.h"
#include "ModuleUsage.h"
#include "ProfileTypes.h"
#include "StandinRender.h"

namespace
{
bool IsSingleProfile(long lProfile)
{
    return ProfileIndex(lProfile) != kProfileCount;
}
} // namespace

bool CPolicy::Supports(REFIID riid)
{
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
           IsEqualIID(riid, IID_INetFwPolicy2);
}

CPolicy::CPolicy(CStateStore store) : m_store(std::move(store)) { ModuleUsage::ObjectCreated(); }

CPolicy::~CPolicy()
{
    if (m_pMarshaler)
        m_pMarshaler->Release();
    ModuleUsage::ObjectDestroyed();
}

HRESULT CPolicy::AggregateFreeThreadedMarshaler()
{
    return ::CoCreateFreeThreadedMarshaler(static_cast<INetFwPolicy2*>(this), &m_pMarshaler);
}

HRESULT STDMETHODCALLTYPE CPolicy::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (m_pMarshaler && IsEqualIID(riid, IID_IMarshal))
        return m_pMarshaler->QueryInterface(riid, ppv);
    if (m_fRefuseMarshaling && IsEqualIID(riid, IID_IMarshal))
    {
        *ppv = static_cast<IMarshal*>(&m_refusingMarshal);
        AddRef();
        return S_OK;
    }
    if (!Supports(riid))
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<INetFwPolicy2*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPolicy::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_cRef)); }

ULONG STDMETHODCALLTYPE CPolicy::Release()
{
    const LONG cRef = ::InterlockedDecrement(&m_cRef);
    if (cRef == 0)
    {
        m_store.Log(ReleaseLine());
        delete this;
    }
    return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE CPolicy::get_CurrentProfileTypes(LONG* plMask)
{
    LONG lMask = 0;
    return m_store.Run(
        Standin::ECall::Mask, 0,
        [&](Standin::CState& state, bool*) {
            if (!plMask)
                return E_POINTER;
            lMask = state.lMask;
            *plMask = lMask;
            return S_OK;
        },
        [&](HRESULT hr) { return MaskLine(hr, lMask); });
}

HRESULT STDMETHODCALLTYPE CPolicy::get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                          VARIANT* pvarInterfaces)
{
    const long lProfile = profileType;
    std::wstring strDelivered = L"none";
    return m_store.Run(
        Standin::ECall::Get, lProfile,
        [&](Standin::CState& state, bool*) {
            if (!pvarInterfaces)
                return E_POINTER;
            if (!IsSingleProfile(lProfile))
                return E_INVALIDARG;
            const Standin::CList& list = state.ListOf(lProfile);
            const HRESULT hr = Standin::MakeListVariant(list, pvarInterfaces);
            if (SUCCEEDED(hr))
                strDelivered = Standin::Render(list);
            return hr;
        },
        [&](HRESULT hr) { return ListLine(L"get", lProfile, hr, SUCCEEDED(hr) ? strDelivered : L"none"); });
}

HRESULT STDMETHODCALLTYPE CPolicy::put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                          VARIANT varInterfaces)
{
    const long lProfile = profileType;
    return m_store.Run(
        Standin::ECall::Put, lProfile,
        [&](Standin::CState& state, bool* pfChanged) {
            if (!IsSingleProfile(lProfile))
                return E_INVALIDARG;
            Standin::CList list;
            const HRESULT hr = Standin::ListFromPutValue(varInterfaces, &list);
            if (FAILED(hr))
                return hr;
            state.ListOf(lProfile) = std::move(list);
            *pfChanged = true;
            return S_OK;
        },
        [&](HRESULT hr) { return ListLine(L"put", lProfile, hr, Standin::RenderVariant(varInterfaces)); });
}

// A property of the current profiles together, so it takes no profile: one
// stored value stands for what the platform works out from all of them.
HRESULT STDMETHODCALLTYPE CPolicy::get_LocalPolicyModifyState(NET_FW_MODIFY_STATE* pModifyState)
{
    long lModifyState = 0;
    return m_store.Run(
        Standin::ECall::ModifyState, 0,
        [&](Standin::CState& state, bool*) {
            if (!pModifyState)
                return E_POINTER;
            lModifyState = state.lModifyState;
            *pModifyState = static_cast<NET_FW_MODIFY_STATE>(lModifyState);
            return S_OK;
        },
        [&](HRESULT hr) { return ModifyStateLine(hr, lModifyState); });
}

HRESULT CPolicy::NotOffered(const wchar_t* pszMethod) const
{
    m_store.Log(NotOfferedLine(pszMethod, E_NOTIMPL));
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::QueryInterface(REFIID riid, void** ppv)
{
    return m_pOuter->QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE CPolicy::CRefusingMarshal::AddRef() { return m_pOuter->AddRef(); }

ULONG STDMETHODCALLTYPE CPolicy::CRefusingMarshal::Release() { return m_pOuter->Release(); }

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*)
{
    return CO_E_NOT_SUPPORTED;
}

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*)
{
    return CO_E_NOT_SUPPORTED;
}

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD)
{
    return CO_E_NOT_SUPPORTED;
}

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::UnmarshalInterface(IStream*, REFIID, void**)
{
    return CO_E_NOT_SUPPORTED;
}

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::ReleaseMarshalData(IStream*) { return CO_E_NOT_SUPPORTED; }

HRESULT STDMETHODCALLTYPE CPolicy::CRefusingMarshal::DisconnectObject(DWORD) { return CO_E_NOT_SUPPORTED; }
