#pragma once
// The call log beside a state file: plain ASCII lines (UTF-8 on disk), one per
// call on a policy object, appended by the stand-in DLL. ReadLog and ClearLog
// are declared with the state in StandinState.h.

#include <windows.h>

#include <string>

#include "StandinLock.h"

namespace Standin
{
//! The state path with ".log" appended.
std::wstring LogPathOf(const std::wstring& strStatePath);

//! Appends strLine and a line feed, under the state's lock (taken for the
//! line, or held by the caller).
HRESULT AppendLogLine(const std::wstring& strStatePath, const std::wstring& strLine);
HRESULT AppendLogLine(const CStateLock& lock, const std::wstring& strLine);
} // namespace Standin
