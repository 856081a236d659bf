#pragma once
// The listener: waits for the one client of the run, hands it to a worker and
// waits for the worker to finish with it.

#include <windows.h>

//! Takes ownership of hPipe, a fresh instance that is not connected yet (or
//! that a client has already opened). Uses g_pFirewall, which must be set, and
//! creates and closes g_hStopEvent. Returns the exit status: 0 once a client
//! was served and has gone, 1 when no client could be served. Should the wait
//! fail while a worker may still use the pipe or g_pFirewall, the process ends
//! at once with 1 instead, releasing nothing under the worker.
DWORD RunListener(HANDLE hPipe);
