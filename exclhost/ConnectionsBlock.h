#pragma once
// The machine's connections as the one block ExclHostListConnections hands out.

#include <vector>

#include "Connections.h"
#include "exclhost.h"

//! One heap block holding the structure, every connection and every string;
//! E_OUTOFMEMORY when it cannot be had (*ppBlock NULL).
HRESULT PackConnections(const std::vector<CConnection>& connections, EXCLHOST_CONNECTIONS** ppBlock);

void FreeConnectionsBlock(EXCLHOST_CONNECTIONS* pBlock);
