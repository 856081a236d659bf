// The two entry points of an in-process COM server (named in fwstandin.def).

#include <windows.h>
#include <netfw.h>

#include <new>

#include "ClassFactory.h"
#include "ModuleUsage.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_NetFwPolicy2))
        return CLASS_E_CLASSNOTAVAILABLE;

    CPolicyClassFactory* pFactory = new (std::nothrow) CPolicyClassFactory();
    if (!pFactory)
        return E_OUTOFMEMORY;
    const HRESULT hr = pFactory->QueryInterface(riid, ppv);
    pFactory->Release(); // the caller's reference, if any, keeps it alive
    return hr;
}

STDAPI DllCanUnloadNow() { return ModuleUsage::InUse() ? S_FALSE : S_OK; }
