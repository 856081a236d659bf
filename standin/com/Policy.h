#pragma once
// The policy object: the current-profile mask and the excluded-interfaces
// lists as the firewall keeps them, taken from the stand-in's state. Every
// other member of the interface answers E_NOTIMPL.

#include <windows.h>
#include <netfw.h>

#include "NetFwPolicy2Members.h"
#include "StateStore.h"

class CPolicy final : public INetFwPolicy2
{
public:
    static bool Supports(REFIID riid);

    //! Starts with one reference, owned by the caller.
    explicit CPolicy(CStateStore store);

    CPolicy(const CPolicy&) = delete;
    CPolicy& operator=(const CPolicy&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // INetFwPolicy2: the three members the stand-in carries
    HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG* plMask) override;
    HRESULT STDMETHODCALLTYPE get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                     VARIANT* pvarInterfaces) override;
    HRESULT STDMETHODCALLTYPE put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                     VARIANT varInterfaces) override;

    // IDispatch and the rest of INetFwPolicy2: not offered
    EXCLFW_POLICY2_NOT_OFFERED(EXCLFW_POLICY2_DECLARE)

private:
    ~CPolicy();

    //! Logs the call of a member that is not offered and returns E_NOTIMPL.
    HRESULT NotOffered(const wchar_t* pszMethod) const;

    LONG m_cRef = 1;
    // Chosen at creation and never changed; the state behind it has its own locks.
    const CStateStore m_store;
};
