#pragma once
// The listener's hand-over of one accepted connection to its worker.

#include <windows.h>
#include <objidl.h>

//! Handed from the listener to the worker it starts; the worker frees it.
struct PipeClient
{
    HANDLE hPipe;   //!< the connected instance; the listener closes it
    HANDLE hThread; //!< the worker's own thread; the worker closes it
    //! The CFirewallShare's result and its marshaled pointer, which the
    //! worker takes (TakeSharedPolicy); null when hrFirewall is a failure.
    HRESULT hrFirewall;
    IStream* pFirewallStream;
};
