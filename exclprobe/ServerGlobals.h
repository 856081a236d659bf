#pragma once
// What the listener and the worker share, both set up by the main thread.

#include <windows.h>

#include "Firewall.h"

//! The process's one firewall object; released only after g_hStopEvent is set.
extern CFirewall* g_pFirewall;
//! Manual-reset; set once, by the worker, after its last use of the pipe and
//! of g_pFirewall.
extern HANDLE g_hStopEvent;
