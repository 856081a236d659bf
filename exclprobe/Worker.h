#pragma once
// The connection worker: answers one client's requests until it goes.

#include <windows.h>

//! Thread routine; pvClient is a PipeClient allocated with new, which this
//! thread frees together with its own thread handle. Reaches the firewall
//! through the record's marshaled pointer, which it takes, from the
//! multithreaded apartment. Disconnects the pipe, leaves COM and then sets g_hStopEvent
//! when the client has gone or sent something that is not a request.
//! Returns 0.
DWORD WINAPI PipeClientThread(LPVOID pvClient);
