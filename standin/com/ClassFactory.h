#pragma once
// The class factory of the stand-in's one class, NetFwPolicy2.

#include <windows.h>
#include <unknwn.h>

class CPolicyClassFactory final : public IClassFactory
{
public:
    //! Starts with one reference, owned by the caller.
    CPolicyClassFactory();

    CPolicyClassFactory(const CPolicyClassFactory&) = delete;
    CPolicyClassFactory& operator=(const CPolicyClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    //! Consults the create faults first, then makes a policy object; logs one
    //! create line whatever the result.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
    ~CPolicyClassFactory();

    LONG m_cRef = 1;
};
