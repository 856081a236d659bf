#pragma once
// The policy as a host receives it: one heap block holding the
// EXCLHOST_POLICY, every list's entries and every name, freed in one call.

#include <windows.h>

#include "PolicySnapshot.h"

namespace ExclHostImpl
{
//! *ppPolicy: a new block with what the snapshot holds; S_OK or E_OUTOFMEMORY.
HRESULT PackPolicy(const CPolicySnapshot& snapshot, EXCLHOST_POLICY** ppPolicy);

//! Frees a block from PackPolicy; null is allowed.
void FreePolicyBlock(EXCLHOST_POLICY* pPolicy);
} // namespace ExclHostImpl
