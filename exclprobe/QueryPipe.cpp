#include "QueryPipe.h"

#include "PipeSecurity.h"

HANDLE CreateQueryPipe(LPCWSTR pszName)
{
    CPipeSecurity security;
    if (FAILED(security.Build()))
        return INVALID_HANDLE_VALUE;
    // The pipe keeps its own copy of the descriptor; ours may go when we return.
    return ::CreateNamedPipeW(pszName, QueryPipe::kOpenMode, QueryPipe::kPipeMode,
                              QueryPipe::kMaxInstances, QueryPipe::kOutBufferBytes,
                              QueryPipe::kInBufferBytes, QueryPipe::kDefaultTimeoutMs,
                              security.Attributes());
}
