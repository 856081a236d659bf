#pragma once
// Why a query session could not be opened, in words: the same for every
// command that asks the query server.

#include <windows.h>

#include <string>

//! What failed and why, for the failure of ExclHostOpenSession(strExclprobe)
//! that returned hr; read right after that call (its error record).
std::wstring SessionOpenFailure(HRESULT hr, const std::wstring& strExclprobe);
