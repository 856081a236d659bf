#pragma once
// The single-instance guard of the query server.

#include <windows.h>

//! CreateMutexW on the guard's name, initially owned, inheritable, default
//! security. Returns what CreateMutexW returned and leaves its last error for
//! the caller: ERROR_ALREADY_EXISTS with a handle, or ERROR_ACCESS_DENIED with
//! null for a mutex of another account, both meaning another instance runs.
HANDLE CreateSingleInstanceMutex();
