#pragma once
// Parsing of fwstate's arguments. Every parser returns false for text it
// does not fully understand, so a typo is a usage error, not a wrong state.

#include <windows.h>

#include <string>

#include "StandinState.h"

//! Decimal with an optional '-', or 0x followed by hex digits (any 32 bits).
bool ParseInt32(const std::wstring& str, LONG* plValue);
//! Decimal, no sign.
bool ParseCount(const std::wstring& str, unsigned* pcValue);
//! A number as ParseInt32, or a name such as E_FAIL or REGDB_E_CLASSNOTREG.
bool ParseHresult(const std::wstring& str, HRESULT* phr);
//! ok, gp-override, inbound-blocked, or a number as ParseInt32 (a value the
//! platform never gives, for a caller that must refuse it).
bool ParseModifyState(const std::wstring& str, long* plModifyState);
//! 1, 2 or 4.
bool ParseProfile(const std::wstring& str, long* plProfile);
//! Undoes the escapes of Standin::RenderString (without the quotes):
//! \\ \" \n \r \t \0 and \uXXXX with exactly four hex digits.
bool Unescape(const std::wstring& str, std::wstring* pstrOut);
//! i4:<ParseInt32> is a VT_I4 entry; anything else is an escaped name (to
//! name a string that starts with i4:, escape one of its characters, e.g. i\u00344:7).
bool ParseEntry(const std::wstring& str, Standin::CEntry* pEntry);
