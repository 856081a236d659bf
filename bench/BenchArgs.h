#pragma once
// The counts a driver is started with: each a whole number, or its default
// when the command line stops before it; anything else is a usage error.

#include <windows.h>

//! *pnCount from argv[iArg] (decimal digits only, at least nMin), or nDefault
//! when there are fewer arguments. false for any other argument.
bool CountArgument(int argc, wchar_t** argv, int iArg, int nDefault, int nMin, int* pnCount);

//! "usage: <pszUsage>" on stderr; returns the exit status of a usage error.
int UsageError(LPCWSTR pszUsage);
