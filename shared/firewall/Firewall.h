#pragma once
// The firewall exclusion manager: all firewall work of both programs goes
// through one CFirewall, which owns one policy object.

#include <windows.h>
#include <netfw.h>

#include "ComHolders.h"
#include "ProfileTypes.h"

//! Profile types walked by every operation over the current profiles, in this order.
extern const long g_ProfileTypes[3];

//! What a turn did to one profile's list, for a caller that reports it.
enum class EProfileOutcome
{
    NotTouched, //!< not reached: no policy object, or the current profiles unread
    NotCurrent, //!< not a current profile
    NotAsked,   //!< current, but outside the profiles the turn was kept within
    Added,      //!< the name was written into the list
    Removed,    //!< the name was written out of the list
    AlreadySo,  //!< the list was already as asked: nothing written
    Failed,     //!< the list could not be read, rebuilt or written
};

//! One outcome per profile, indexed as g_ProfileTypes.
struct CProfileOutcomes
{
    EProfileOutcome aOutcome[3] = {EProfileOutcome::NotTouched, EProfileOutcome::NotTouched,
                                   EProfileOutcome::NotTouched};
};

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
    //! and only from a list that was read and rebuilt without failure; what it
    //! did in *pOutcome if given.
    HRESULT InterfaceFirewallTurn(BSTR bstrConnection, long lProfileType, VARIANT_BOOL bFirewallOn,
                                  EProfileOutcome* pOutcome = nullptr);

    //! Every current profile in turn; a failure does not stop the others, and
    //! the first one is returned.
    HRESULT InterfaceFirewallTurnAll(BSTR bstrConnection, VARIANT_BOOL bFirewallOn);

    //! The same over the current profiles whose bit lWithin holds: the others
    //! are neither read nor written. What became of each profile in
    //! *pOutcomes if given.
    HRESULT InterfaceFirewallTurnWithin(BSTR bstrConnection, VARIANT_BOOL bFirewallOn, long lWithin,
                                        CProfileOutcomes* pOutcomes = nullptr);

    //! The policy object with a reference for the caller, to be handed to
    //! another apartment; null and the creation's failure when there is none.
    HRESULT GetPolicy(INetFwPolicy2** ppPolicy) const;

private:
    long CurrentProfiles(HRESULT* phrFirst);
    // InterfaceFirewallTurn's work; *pOutcome is set on every success and
    // left Failed otherwise.
    HRESULT TurnOne(BSTR bstrConnection, long lProfileType, VARIANT_BOOL bFirewallOn, EProfileOutcome* pOutcome);

    CComPtrT<INetFwPolicy2> m_pPolicy;
    HRESULT m_hrPolicy;
};
