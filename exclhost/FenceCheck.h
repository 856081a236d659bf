#pragma once
// The administrators' fence as the library meets it: asked before exclset is
// started for an off, and handed out whole by ExclHostReadFence. The rule is
// shared/fence's (Fence.h), the one that exclset enforces; here are only the
// library's words for a refusal and the block of the C interface.

#include <windows.h>

#include <string>

#include "exclhost.h"

namespace ExclHostImpl
{
namespace FenceCheck
{
//! Reads the policy now and, while it is in force, the adapters, and decides
//! for an off of strName. S_OK when allowed; EXCLHOST_E_REFUSED_BY_POLICY
//! otherwise, *pstrDetail then the policy value's path and why (the
//! adapter's description, that no adapter has the name, or the policy's or
//! adapters' failure), for the error info.
HRESULT CheckOff(const std::wstring& strName, std::wstring* pstrDetail);

//! The error info's detail when exclset itself refused (its exit status 6):
//! after a set's check, the policy or the adapters changed before its read.
std::wstring ExclsetRefusalDetail();

//! What ExclHostReadFence documents: one heap block, freed by FreeBlock.
HRESULT Read(EXCLHOST_FENCE** ppBlock);

void FreeBlock(EXCLHOST_FENCE* pBlock);
} // namespace FenceCheck
} // namespace ExclHostImpl
