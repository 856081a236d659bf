#pragma once
// The worker's serve loop, with the step that fills in a reply passed in: the
// query server answers with the firewall, the bench's echo with a fixed answer,
// so that the echo's round trip is this very loop's.

#include <windows.h>

#include "QueryPipeProtocol.h"

//! Fills in the reply around the request's name, which stays as it stands.
//! false: this request gets no reply and the loop ends.
using PFN_ANSWER_REQUEST = bool (*)(void* pvContext, FirewallPipeMessage* pMessage);

//! Reads requests from hPipe (opened for overlapped I/O, not owned) and writes
//! each reply, as pfnAnswer(pvContext, ...) filled it in, until the client has
//! gone, a read fails, or pfnAnswer returns false.
void ServeRequests(HANDLE hPipe, PFN_ANSWER_REQUEST pfnAnswer, void* pvContext);
