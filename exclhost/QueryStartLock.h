#pragma once
// The machine-wide turn of the query sessions that may start the server.
//
// A server serves one client and ends with it, so sessions that open at once
// each need a run of their own. Each session looks for the pipe, and starts
// and waits for a server, only in its turn: one session's new server can then
// never be taken by another session before it has connected, and no session
// spends its starts on servers that lose to each other's.

#include <windows.h>

#include "UniqueHandle.h"

namespace ExclHostImpl
{
class CQueryStartLock
{
public:
    CQueryStartLock() = default;
    ~CQueryStartLock() { Release(); }
    CQueryStartLock(const CQueryStartLock&) = delete;
    CQueryStartLock& operator=(const CQueryStartLock&) = delete;

    //! Waits at most dwTimeoutMs for the turn. S_OK when held (also when the
    //! last holder ended without giving it back: it guards no state);
    //! EXCLHOST_E_SERVER_NOT_AVAILABLE when the time ran out, with nothing
    //! held; or the platform's failure, with *pdwWin32Error.
    HRESULT Acquire(DWORD dwTimeoutMs, DWORD* pdwWin32Error);
    bool IsHeld() const { return m_fHeld; }
    void Release();

private:
    CUniqueHandle m_hMutex;
    bool m_fHeld = false;
};
} // namespace ExclHostImpl
