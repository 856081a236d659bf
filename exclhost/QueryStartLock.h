#pragma once
// The machine-wide turn of the query sessions that may start the server.
//
// A server serves one client and ends with it, so sessions that open at once
// each need a run of their own. Each session looks for the pipe, and starts
// and waits for a server, in its turn: one session's new server can then
// never be taken by another session before it has connected, and no session
// spends its starts on servers that lose to each other's.
//
// The turn only orders starts; it guards no state. A session that cannot
// have it within a short bound (held by a process that never gives it back,
// or that cannot be opened at all: another account's session, or a name
// another account made first where the platform has no private namespaces)
// goes on without it, as if it were alone: every account may query, and no
// other account can keep a query from being served.

#include <windows.h>

#include "MutexLock.h"

namespace ExclHostImpl
{
namespace QueryStartLock
{
//! The mutex's name in the product's private namespace ("Global\" where
//! the platform has none).
constexpr wchar_t kName[] = L"ExclHostQueryServerStart";
//! Every account that may use the pipe may wait for its turn and give it
//! back; only the system and the administrators may do more with the name.
constexpr wchar_t kSecurity[] = L"D:(A;;0x00100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)";
//! Waiting on it and giving it back are all a session needs, whoever made it.
constexpr ExclFw::CMutexName kMutex = {kName, kSecurity, SYNCHRONIZE | MUTEX_MODIFY_STATE};
//! The longest a session waits for the turn. A session holds it while it
//! starts a server and waits for its pipe, tens of milliseconds.
constexpr DWORD kWaitMs = 3000;
} // namespace QueryStartLock

class CQueryStartLock
{
public:
    CQueryStartLock() = default;
    ~CQueryStartLock() { Release(); }
    CQueryStartLock(const CQueryStartLock&) = delete;
    CQueryStartLock& operator=(const CQueryStartLock&) = delete;

    //! Waits at most the lesser of dwTimeoutMs and QueryStartLock::kWaitMs
    //! for the turn. S_OK when held (also when the last holder ended
    //! without giving it back). S_FALSE when it was not had, in time or at
    //! all: the session goes on without it, and every later Acquire of this
    //! holder answers S_FALSE at once, so that a turn nobody gives back costs
    //! one bound per session.
    HRESULT Acquire(DWORD dwTimeoutMs);
    bool IsHeld() const { return m_lock.IsHeld(); }
    //! Whether the turn is the "Global\" mutex of a platform without
    //! private namespaces.
    bool IsFallback() const { return m_lock.IsFallback(); }
    void Release() { m_lock.Release(); }

private:
    ExclFw::CMutexLock m_lock;
    bool m_fGoneWithout = false;
};
} // namespace ExclHostImpl
