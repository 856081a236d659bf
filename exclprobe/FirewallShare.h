#pragma once
// How the worker reaches the policy object that the main thread made in its
// single-threaded apartment: marshaled across, so that the worker's apartment
// gets a pointer valid there (the object itself when it is agile, a proxy
// into the main thread's apartment otherwise). No second policy object is
// ever made.

#include <windows.h>
#include <objidl.h>

#include "ComHolders.h"
#include "Firewall.h"

//! The main thread's side: the policy object of a CFirewall, marshaled for
//! one other thread. Made and destroyed on the thread that made the
//! CFirewall, in its apartment.
class CFirewallShare
{
public:
    explicit CFirewallShare(const CFirewall& firewall);
    //! Releases the marshaled pointer unless it was handed over.
    ~CFirewallShare();
    CFirewallShare(const CFirewallShare&) = delete;
    CFirewallShare& operator=(const CFirewallShare&) = delete;

    //! S_OK once marshaled; otherwise why there is nothing to hand over (the
    //! CFirewall has no policy object, or marshaling failed).
    HRESULT Result() const { return m_hr; }
    //! The marshaled pointer, null on failure; still owned by this holder.
    IStream* Stream() const { return m_pStream.Get(); }
    //! The taker of Stream() now owns it and passes it to TakeSharedPolicy.
    void HandOver() { m_pStream.Release(); }

private:
    CComPtrT<IStream> m_pStream;
    HRESULT m_hr;
};

//! The worker's side, on its own thread once it has joined its apartment:
//! the shared object through a pointer valid in that apartment, with a
//! reference for the caller. Takes pStream (null when hrShare, the share's
//! Result(), is a failure, which is returned as it is) and releases it,
//! whatever the result.
HRESULT TakeSharedPolicy(HRESULT hrShare, IStream* pStream, INetFwPolicy2** ppPolicy);

//! For a thread that could not join COM: releases pStream without taking
//! the object out. The reference in it stays with the main thread's
//! apartment, which lets it go when COM ends there.
void DropSharedPolicy(IStream* pStream);
