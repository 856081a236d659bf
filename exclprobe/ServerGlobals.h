#pragma once
// What the listener and the worker share, both set up by the main thread.

#include <windows.h>

#include "Firewall.h"

//! The process's one firewall object, made and released by the main thread in
//! its apartment; the worker reaches it only through a CFirewallShare.
//! Released only after g_hStopEvent is set.
extern CFirewall* g_pFirewall;
//! Manual-reset; set once, by the worker, after its last use of the pipe and
//! of COM.
extern HANDLE g_hStopEvent;
