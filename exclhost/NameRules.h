#pragma once
// What a connection name must be for the set tool's name file and for a
// query record, checked before anything is written or sent.

#include <windows.h>

#include <string>

#include "NameFileProtocol.h"

namespace ExclHostImpl
{
namespace NameRules
{
//! The longest name, in bytes of the ANSI code page, the set tool reads whole.
constexpr size_t kMaxSetBytes = NameFileProtocol::kMaxNameBytes;

//! S_OK and *pstrAnsi = the name's exact bytes in the system ANSI code page;
//! else EXCLHOST_E_NAME_EMPTY, _NAME_NOT_REPRESENTABLE, _NAME_TOO_LONG or
//! _NAME_BAD_CHARACTER.
HRESULT ForSet(LPCWSTR pszConnection, std::string* pstrAnsi);

//! S_OK and *pcch = its length when the name fits a query record (66 units).
HRESULT ForQuery(LPCWSTR pszConnection, size_t* pcch);
} // namespace NameRules
} // namespace ExclHostImpl
