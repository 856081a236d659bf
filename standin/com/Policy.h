#pragma once
// The policy object: the current-profile mask, the excluded-interfaces lists
// and the local policy modify state as the firewall keeps them, taken from the
// stand-in's state. Every other member of the interface answers E_NOTIMPL.

#include <windows.h>
#include <netfw.h>

#include "StateStore.h"

class CPolicy final : public INetFwPolicy2
{
public:
    static bool Supports(REFIID riid);

    //! Starts with one reference, owned by the caller.
    explicit CPolicy(CStateStore store);

    //! Makes the object agile (IMarshal answered by the free-threaded
    //! marshaler); called once, right after construction.
    HRESULT AggregateFreeThreadedMarshaler();
    //! Makes every attempt to marshal the object fail (unless it is agile).
    void RefuseMarshaling() { m_fRefuseMarshaling = true; }

    CPolicy(const CPolicy&) = delete;
    CPolicy& operator=(const CPolicy&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: not offered
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    // INetFwPolicy2: the four members the stand-in carries
    HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG* plMask) override;
    HRESULT STDMETHODCALLTYPE get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                     VARIANT* pvarInterfaces) override;
    HRESULT STDMETHODCALLTYPE put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType,
                                                     VARIANT varInterfaces) override;
    HRESULT STDMETHODCALLTYPE get_LocalPolicyModifyState(NET_FW_MODIFY_STATE* pModifyState) override;

    // INetFwPolicy2: not offered
    HRESULT STDMETHODCALLTYPE get_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules**) override;
    HRESULT STDMETHODCALLTYPE get_ServiceRestriction(INetFwServiceRestriction**) override;
    HRESULT STDMETHODCALLTYPE EnableRuleGroup(LONG, BSTR, VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE RestoreLocalFirewallDefaults() override;
    HRESULT STDMETHODCALLTYPE get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override;
    HRESULT STDMETHODCALLTYPE put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override;
    HRESULT STDMETHODCALLTYPE get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override;
    HRESULT STDMETHODCALLTYPE put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override;
    HRESULT STDMETHODCALLTYPE get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*) override;

private:
    ~CPolicy();

    //! Logs the call of a member that is not offered and returns E_NOTIMPL.
    HRESULT NotOffered(const wchar_t* pszMethod) const;

    //! The IMarshal of an object that refuses to be marshaled: part of the
    //! policy object, whose identity and reference count it shares.
    class CRefusingMarshal final : public IMarshal
    {
    public:
        explicit CRefusingMarshal(CPolicy* pOuter) : m_pOuter(pOuter) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override;
        HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override;
        HRESULT STDMETHODCALLTYPE MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override;
        HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream*, REFIID, void**) override;
        HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream*) override;
        HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD) override;

    private:
        CPolicy* m_pOuter;
    };

    LONG m_cRef = 1;
    //! The free-threaded marshaler's own IUnknown, or null for an object that
    //! lives in one apartment.
    IUnknown* m_pMarshaler = nullptr;
    bool m_fRefuseMarshaling = false;
    CRefusingMarshal m_refusingMarshal{this};
    // Chosen at creation and never changed; the state behind it has its own locks.
    const CStateStore m_store;
};
