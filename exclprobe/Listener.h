#pragma once
// The listener: waits for the one client of the run, hands it to a worker and
// waits for the worker to finish with it.

#include <windows.h>

//! Takes ownership of hPipe, a fresh instance that is not connected yet (or
//! that a client has already opened). Runs on the thread that made
//! g_pFirewall, which must be set, in that thread's apartment: it shares the
//! object with the worker and carries out the worker's calls on it while it
//! waits. Creates and closes g_hStopEvent. S_OK once a client was served and
//! has gone; otherwise the failure that kept it from serving one. Should the
//! wait fail while a worker may still use the pipe or the shared object, the
//! process ends at once with 1 instead, releasing nothing under the worker.
HRESULT RunListener(HANDLE hPipe);
