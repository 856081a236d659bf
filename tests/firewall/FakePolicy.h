#pragma once
// An in-process policy object for CFirewall's tests. It answers the three calls
// CFirewall may make from scripted lists and failures, records every call in
// order, and fails the running test on any other call.

#include <windows.h>
#include <netfw.h>

#include <map>
#include <string>
#include <vector>

//! Owned VARIANT list, as the fake hands it out.
struct CFakeEntry
{
    std::wstring strName;
    bool fString = true; // false: a VT_I4 entry holding lValue
    LONG lValue = 0;
};

//! {} = VT_EMPTY; otherwise a 1-D VT_ARRAY | VT_VARIANT with this lower bound.
struct CFakeList
{
    bool fEmpty = true;
    LONG lLowerBound = 0;
    std::vector<CFakeEntry> entries;
};

CFakeList Listed(const std::vector<std::wstring>& names, LONG lLowerBound = 0);
//! "[lb=0 "A" i4:7]" or "empty", as the call log shows written lists.
std::wstring Render(const VARIANT& varList);

class CFakePolicy final : public INetFwPolicy2
{
public:
    CFakePolicy();
    ~CFakePolicy();

    // What the fake will answer.
    long m_lMask = 0;
    HRESULT m_hrMask = S_OK;
    std::map<long, HRESULT> m_hrPut;                  // per profile, S_OK if absent
    std::map<long, std::vector<HRESULT>> m_hrGet;     // per profile, by read number
    void SetList(long lProfile, const CFakeList& list);
    //! Hands out this exact VARIANT (a copy) for the profile: for shapes the
    //! firewall never delivers.
    void SetRawList(long lProfile, const VARIANT& var);

    // What happened.
    std::vector<std::wstring> m_calls; // "mask", "get 4", "put 4 [lb=0 "A"]", "release"
    std::wstring ListOf(long lProfile) const; // Render of the current list
    ULONG References() const { return m_cRef; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // The calls CFirewall makes.
    STDMETHODIMP get_CurrentProfileTypes(LONG* plMask) override;
    STDMETHODIMP get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType, VARIANT* pvar) override;
    STDMETHODIMP put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2 profileType, VARIANT var) override;

    // Everything else is a fault in the code under test.
    STDMETHODIMP GetTypeInfoCount(UINT*) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    STDMETHODIMP get_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    STDMETHODIMP put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    STDMETHODIMP get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    STDMETHODIMP put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    STDMETHODIMP get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    STDMETHODIMP put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    STDMETHODIMP get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override;
    STDMETHODIMP put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override;
    STDMETHODIMP get_Rules(INetFwRules**) override;
    STDMETHODIMP get_ServiceRestriction(INetFwServiceRestriction**) override;
    STDMETHODIMP EnableRuleGroup(LONG, BSTR, VARIANT_BOOL) override;
    STDMETHODIMP IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*) override;
    STDMETHODIMP RestoreLocalFirewallDefaults() override;
    STDMETHODIMP get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override;
    STDMETHODIMP put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override;
    STDMETHODIMP get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override;
    STDMETHODIMP put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override;
    STDMETHODIMP get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*) override;
    STDMETHODIMP get_LocalPolicyModifyState(NET_FW_MODIFY_STATE*) override;

private:
    HRESULT Unexpected(const char* pszMethod);

    ULONG m_cRef = 1; // the test's own reference
    std::map<long, VARIANT> m_lists;
    std::map<long, size_t> m_cReads;
};

//! Registers a class object for the policy CLSID in this apartment, so that
//! CFirewall's CoCreateInstance reaches the fake (or fails with hrCreate).
class CFakePolicyRegistration final : public IClassFactory
{
public:
    explicit CFakePolicyRegistration(CFakePolicy* pPolicy, HRESULT hrCreate = S_OK);
    ~CFakePolicyRegistration();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

    int m_cCreated = 0;

private:
    CFakePolicy* m_pPolicy;
    HRESULT m_hrCreate;
    DWORD m_dwCookie = 0;
};
