#pragma once
// Creating the query pipe's one instance.

#include <windows.h>

#include "ServerParameters.h"

//! The instance with the parameters of QueryPipe and the CPipeSecurity DACL.
//! INVALID_HANDLE_VALUE when the descriptor cannot be built or the pipe cannot
//! be created (another instance of that name exists, among others). Tests pass
//! a name of their own.
HANDLE CreateQueryPipe(LPCWSTR pszName = QueryPipe::kName);
