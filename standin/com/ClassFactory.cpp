#include "ClassFactory.h"

#include <new>

#include "CallLines.h"
#include "ModuleUsage.h"
#include "Policy.h"
#include "StandinEnvironment.h"
#include "StateStore.h"

CPolicyClassFactory::CPolicyClassFactory() { ModuleUsage::ObjectCreated(); }

CPolicyClassFactory::~CPolicyClassFactory() { ModuleUsage::ObjectDestroyed(); }

HRESULT STDMETHODCALLTYPE CPolicyClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPolicyClassFactory::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRef));
}

ULONG STDMETHODCALLTYPE CPolicyClassFactory::Release()
{
    const LONG cRef = ::InterlockedDecrement(&m_cRef);
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE CPolicyClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    const CStateStore store = CStateStore::FromEnvironment();
    const bool fAgile = Standin::AgileFromEnvironment();
    const bool fUnmarshalable = Standin::UnmarshalableFromEnvironment();
    return store.Run(
        Standin::ECall::Create, 0,
        [&](Standin::CState&, bool*) {
            if (!ppv)
                return E_POINTER;
            if (pUnkOuter)
                return CLASS_E_NOAGGREGATION;
            // Asked before the object exists, so that no object is made only
            // to be released while the state is locked.
            if (!CPolicy::Supports(riid))
                return E_NOINTERFACE;
            CPolicy* pPolicy = new (std::nothrow) CPolicy(store);
            if (!pPolicy)
                return E_OUTOFMEMORY;
            if (fUnmarshalable)
                pPolicy->RefuseMarshaling();
            if (fAgile)
            {
                const HRESULT hrAgile = pPolicy->AggregateFreeThreadedMarshaler();
                if (FAILED(hrAgile))
                {
                    pPolicy->Release();
                    return hrAgile;
                }
            }
            *ppv = static_cast<INetFwPolicy2*>(pPolicy); // every supported interface is this one pointer
            return S_OK;
        },
        [](HRESULT hr) { return CreateLine(hr); });
}

HRESULT STDMETHODCALLTYPE CPolicyClassFactory::LockServer(BOOL fLock)
{
    ModuleUsage::Lock(fLock != FALSE);
    return S_OK;
}
