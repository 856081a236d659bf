#pragma once
// What a set did (or would do) to one profile's list, in words and in JSON:
// the one place that puts the library's EXCLHOST_CHANGE_ values into words,
// for a set's report and for each set of a reconcile alike.

#include <windows.h>

#include <string>

#include "exclhost.h"

//! The JSON word: "notCurrent", "added", "alreadySo", ...
const wchar_t* ChangeWord(DWORD dwChange);

//! In words, as text shows it: "added", "would be added", "already so,
//! nothing to write", "the list could not be read: ... (0x...)", ...
std::wstring ChangeText(const EXCLHOST_PROFILE_CHANGE& change, bool fWhatIf);

//! [{"profile","type","change","hr"}, ...]: every profile of aChanges.
std::wstring ProfileChangesJson(const EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT]);

//! Profile bits in words, in the walk's order: "public, private".
std::wstring ProfileWords(LONG lProfiles);

//! Profile bits as a JSON array of their words: ["public","private"].
std::wstring ProfilesJson(LONG lProfiles);
