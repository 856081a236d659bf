#pragma once
// The firewall exclusion manager: all firewall work of both programs goes
// through one CFirewall, which owns one policy object.

#include <windows.h>
#include <netfw.h>

#include "ComHolders.h"
#include "ProfileTypes.h"

//! Profile types walked by every operation over the current profiles, in this order.
extern const long g_ProfileTypes[3];

class CFirewall final
{
public:
    //! Creates the policy object in process; a failure is kept, not reported.
    CFirewall();
    //! Works over a policy object made elsewhere, through a pointer that is
    //! valid in the calling thread's apartment, and holds a reference of its
    //! own. With a null pPolicy it has no policy object and answers as a
    //! CFirewall whose creation failed with hrNoPolicy (a failure code).
    CFirewall(INetFwPolicy2* pPolicy, HRESULT hrNoPolicy);
    ~CFirewall();

    CFirewall(const CFirewall&) = delete;
    CFirewall& operator=(const CFirewall&) = delete;

    //! VARIANT_FALSE when some current profile lists the connection. S_OK only
    //! when every call succeeded; otherwise the first failure, with the state
    //! built from what could be read.
    virtual HRESULT IsInterfaceFirewallOn(BSTR bstrConnection, VARIANT_BOOL* pbFirewallOn);

    //! State in one profile. A failed or unreadable list reads as "not listed"
    //! and its failure code is returned.
    HRESULT GetInterfaceFirewall(BSTR bstrConnection, long lProfileType, VARIANT_BOOL* pbFirewallOn);

    //! Brings one profile's list to the requested state, writing it at most once
    //! and only from a list that was read and rebuilt without failure.
    HRESULT InterfaceFirewallTurn(BSTR bstrConnection, long lProfileType, VARIANT_BOOL bFirewallOn);

    //! Every current profile in turn; a failure does not stop the others, and
    //! the first one is returned.
    HRESULT InterfaceFirewallTurnAll(BSTR bstrConnection, VARIANT_BOOL bFirewallOn);

    //! The same over the current profiles whose bit lWithin holds: the others
    //! are neither read nor written.
    HRESULT InterfaceFirewallTurnWithin(BSTR bstrConnection, VARIANT_BOOL bFirewallOn, long lWithin);

    //! The policy object with a reference for the caller, to be handed to
    //! another apartment; null and the creation's failure when there is none.
    HRESULT GetPolicy(INetFwPolicy2** ppPolicy) const;

private:
    long CurrentProfiles(HRESULT* phrFirst);

    CComPtrT<INetFwPolicy2> m_pPolicy;
    HRESULT m_hrPolicy;
};
