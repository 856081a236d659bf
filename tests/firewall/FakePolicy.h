#pragma once
// An in-process policy object for CFirewall's tests. It answers the three calls
// CFirewall may make from scripted lists and failures, records every call in
// order, and fails the running test on any other call.

#include <windows.h>
#include <netfw.h>

#include <map>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "NetFwPolicy2Members.h"
#include "StandinList.h"

class CFakePolicy final : public INetFwPolicy2
{
public:
    CFakePolicy() = default;
    CFakePolicy(const CFakePolicy&) = delete;
    CFakePolicy& operator=(const CFakePolicy&) = delete;

    // What the fake will answer.
    long m_lMask = 0;
    HRESULT m_hrMask = S_OK;
    std::map<long, HRESULT> m_hrPut;                  // per profile, S_OK if absent
    std::map<long, std::vector<HRESULT>> m_hrGet;     // per profile, by read number
    void SetList(long lProfile, const Standin::CList& list);
    //! Hands out this exact VARIANT (a copy) for the profile: for shapes the
    //! firewall never delivers.
    void SetRawList(long lProfile, const VARIANT& var);

    // What happened.
    // "mask", "get 4", "put 4 [lb=0 "A"]", "release"; lists as Standin::RenderVariant shows them
    std::vector<std::wstring> m_calls;
    std::wstring ListOf(long lProfile) const; // the current list, rendered the same way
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
    EXCLFW_POLICY2_NOT_OFFERED(EXCLFW_POLICY2_DECLARE)
    STDMETHODIMP get_LocalPolicyModifyState(NET_FW_MODIFY_STATE* pModifyState) override;

private:
    HRESULT Unexpected(const char* pszMethod);

    ULONG m_cRef = 1; // the test's own reference
    std::map<long, CUniqueVariant> m_lists; // a profile without one delivers VT_EMPTY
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
