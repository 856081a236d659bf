#pragma once
// The pieces of the policy that several commands show, in text and in JSON,
// so that each is said the same way wherever it appears.

#include <windows.h>

#include <string>

#include "JsonWriter.h"
#include "PolicyView.h"

//! "the code's text (0x...)".
std::wstring CodeText(HRESULT hr);

//! Whether the local lists decide, said only when they may not.
std::wstring ModifyStateText(const CModifyStateView& state, const wchar_t* pszIndent);

//! "current profiles: ..." and the modify state, each on its line.
std::wstring CurrentText(const CPolicyView& view);

std::wstring ModifyStateJson(const CModifyStateView& state);

//! ["public","private"]: the profiles of lMask, in the walk order.
std::wstring CurrentProfilesJson(long lMask);

//! A profile change's JSON word: "added", "alreadySo", ...
const wchar_t* ChangeWord(DWORD dwChange);

//! "mask", "currentProfiles", "profiles" (every list) and "localPolicy".
void AddPolicyJson(const CPolicyView& view, CJsonObject* pJson);
