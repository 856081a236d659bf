#pragma once
// How the DLL and the tool find the state: environment variables, read from
// the Win32 environment each time they are asked.

#include <string>

namespace Standin
{
//! Used when EXCLFW_STANDIN_STATE (kStateVariable) is unset or empty.
constexpr wchar_t kDefaultStatePath[] = L"C:\\users\\Public\\exclfw-standin.state";

//! "1" asks the DLL for memory mode: one load per process, no file writes, no log.
constexpr wchar_t kMemoryVariable[] = L"EXCLFW_STANDIN_MEMORY";

//! "1" makes each new policy object agile: it aggregates the free-threaded
//! marshaler, so that every apartment gets the object itself.
constexpr wchar_t kAgileVariable[] = L"EXCLFW_STANDIN_AGILE";

//! "1" makes each new policy object refuse to be marshaled (its IMarshal
//! fails every call with CO_E_NOT_SUPPORTED), so that no other apartment can
//! reach it. Ignored for an agile object.
constexpr wchar_t kUnmarshalableVariable[] = L"EXCLFW_STANDIN_UNMARSHALABLE";

std::wstring StatePathFromEnvironment();
bool MemoryModeFromEnvironment();
bool AgileFromEnvironment();
bool UnmarshalableFromEnvironment();
} // namespace Standin
