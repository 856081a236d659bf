#pragma once
// The pieces of the policy that several commands show, in text and in JSON,
// so that each is said the same way wherever it appears.

#include <windows.h>

#include <string>

#include "CommandSupport.h"
#include "JsonWriter.h"
#include "PolicyView.h"

//! Why the local lists may not decide, as a phrase ("Group Policy overrides
//! the local lists (GP_OVERRIDE)"); "" when they decide.
std::wstring ModifyStateFault(const CModifyStateView& state);

//! Whether the local lists decide, said only when they may not: the fault
//! and what it means, a line.
std::wstring ModifyStateText(const CModifyStateView& state, const wchar_t* pszIndent);

//! "current profiles: ..." and the modify state, each on its line.
std::wstring CurrentText(const CPolicyView& view);

std::wstring ModifyStateJson(const CModifyStateView& state);

//! ["public","private"]: the profiles of lMask, in the walk order.
std::wstring CurrentProfilesJson(long lMask);

//! "mask", "currentProfiles", "profiles" (every list) and "localPolicy".
void AddPolicyJson(const CPolicyView& view, CJsonObject* pJson);

//! The policy read's failure, and each list's that could not be read,
//! recorded as status (the first one told); false when the policy itself was
//! not read, so that nothing of it can be shown.
bool RecordPolicyReadFailure(const CPolicyView& view, EExitStatus status, CFailure* pFailure);
