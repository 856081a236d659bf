#pragma once
// The words for the local policy modify states, one table for the tool that
// takes them and for the log and the tool that show them.

#include <string>

namespace Standin
{
//! "ok", "gp-override" or "inbound-blocked" for the three NET_FW_MODIFY_STATE
//! values; any other value as its decimal number.
std::wstring RenderModifyState(long lModifyState);

//! One of the three words, exactly as RenderModifyState spells them.
bool ParseModifyStateWord(const std::wstring& strWord, long* plModifyState);
} // namespace Standin
