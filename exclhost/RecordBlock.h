#pragma once
// The record as ExclHostReadRecord hands it out: one block of the interface's
// structures, freed whole.

#include <windows.h>

#include <vector>

#include "AdapterRecord.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace RecordBlock
{
//! One block holding the record's entries; E_OUTOFMEMORY (*ppRecord NULL).
HRESULT Pack(const std::vector<CAdapterRecord>& records, EXCLHOST_RECORD** ppRecord);

void Free(EXCLHOST_RECORD* pRecord);
} // namespace RecordBlock
} // namespace ExclHostImpl
