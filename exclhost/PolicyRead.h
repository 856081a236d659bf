#pragma once
// Reading the firewall policy object without touching the caller's COM state.

#include <windows.h>

#include "PolicySnapshot.h"

namespace ExclHostImpl
{
//! Creates the policy object in process on a thread of its own, in an
//! apartment of its own, and reads the mask and every profile's list,
//! changing nothing. Waits dwTimeoutMs for it; after that
//! EXCLHOST_E_POLICY_TIMEOUT, and the thread frees what it holds itself when
//! it ends (it keeps its module loaded meanwhile). Else the failure of COM, of
//! the creation or of the mask; a list's failure is its hrList alone.
HRESULT ReadPolicySnapshot(DWORD dwTimeoutMs, CPolicySnapshot* pSnapshot);
} // namespace ExclHostImpl
