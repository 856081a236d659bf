#pragma once
// The one lock of the machine's excluded-interfaces lists: every run of the
// set tool, from whichever folder and whichever host, holds it across its
// read-modify-write of the lists, so that no run writes back a list another
// run has changed since it read it. The folder's lock file guards the name
// file only; the lists are the machine's.
//
// The mutex lives in the product's private namespace (MutexLock.h), which no
// account outside the Administrators group can open or make: no other
// account can make it first with a DACL of its own, nor hold it to keep
// every set out.

#include <windows.h>

#include "MutexLock.h"

namespace ListsLock
{
//! The mutex's name in the namespace; "Global\ExclSet.Lists" where the
//! platform has no private namespaces.
constexpr wchar_t kName[] = L"ExclSet.Lists";

//! How long a run waits for another run's walk. One walk is three reads and
//! at most three writes; a holder that keeps it longer is stuck, and the run
//! gives up with nothing written.
constexpr DWORD kWaitMs = 30000;

//! Who may create, open or hold the mutex: the local system and the
//! administrators, the accounts that may change the lists; nobody else.
constexpr wchar_t kSecurity[] = L"D:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)";

//! Opened asking for every right: an account the descriptor leaves out gets
//! ERROR_ACCESS_DENIED, whoever made it.
constexpr ExclFw::CMutexName kMutex = {kName, kSecurity, MUTEX_ALL_ACCESS};
} // namespace ListsLock

class CListsLock
{
public:
    CListsLock() = default;
    CListsLock(const CListsLock&) = delete;
    CListsLock& operator=(const CListsLock&) = delete;

    //! S_OK once the mutex is held, also when its last holder ended without
    //! releasing it (the lists are then as that run left them, each written
    //! whole); HRESULT_FROM_WIN32(ERROR_TIMEOUT) after dwWaitMs; else the
    //! failure to create or open it (ERROR_ACCESS_DENIED for an account that
    //! may not hold it). A failure where the platform has no private
    //! namespaces says so in one trace line, before the caller's.
    HRESULT Acquire(DWORD dwWaitMs);

private:
    ExclFw::CMutexLock m_lock;
};
