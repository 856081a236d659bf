#include "ConnectionsBlock.h"

#include <cstring>
#include <limits>
#include <string>

namespace
{
// The block: the structure, then every connection, then every string with its NUL.
static_assert(sizeof(EXCLHOST_CONNECTIONS) % alignof(EXCLHOST_CONNECTION) == 0, "connections follow aligned");
static_assert(sizeof(EXCLHOST_CONNECTION) % alignof(WCHAR) == 0, "strings follow the connections aligned");

size_t Units(const std::wstring& str) { return str.size() + 1; }

LPCWSTR CopyString(const std::wstring& str, WCHAR** ppch)
{
    WCHAR* const pch = *ppch;
    std::memcpy(pch, str.c_str(), Units(str) * sizeof(WCHAR));
    *ppch += Units(str);
    return pch;
}
} // namespace

HRESULT PackConnections(const std::vector<CConnection>& connections, EXCLHOST_CONNECTIONS** ppBlock)
{
    *ppBlock = nullptr;
    size_t cch = 0;
    for (const CConnection& connection : connections)
        cch += Units(connection.strAdapterGuid) + Units(connection.strName) + Units(connection.strDescription);
    // A machine's adapters and their names are far from these bounds; the
    // check keeps the sum below from wrapping all the same.
    if (connections.size() > std::numeric_limits<DWORD>::max() || cch > std::numeric_limits<DWORD>::max())
        return E_OUTOFMEMORY;
    const size_t cb = sizeof(EXCLHOST_CONNECTIONS) + connections.size() * sizeof(EXCLHOST_CONNECTION) +
                      cch * sizeof(WCHAR);
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pBlock = reinterpret_cast<EXCLHOST_CONNECTIONS*>(pbBlock);
    auto* pConnection = reinterpret_cast<EXCLHOST_CONNECTION*>(pbBlock + sizeof(EXCLHOST_CONNECTIONS));
    auto* pch = reinterpret_cast<WCHAR*>(pConnection + connections.size());
    pBlock->cbSize = sizeof(EXCLHOST_CONNECTIONS);
    pBlock->cConnections = static_cast<DWORD>(connections.size());
    pBlock->pConnections = connections.empty() ? nullptr : pConnection;
    for (const CConnection& connection : connections)
    {
        pConnection->pszAdapterGuid = CopyString(connection.strAdapterGuid, &pch);
        pConnection->pszName = CopyString(connection.strName, &pch);
        pConnection->pszDescription = CopyString(connection.strDescription, &pch);
        pConnection->dwIfType = connection.ulIfType;
        pConnection->dwFlags = connection.fUp ? EXCLHOST_CONNECTION_UP : 0u;
        ++pConnection;
    }
    *ppBlock = pBlock;
    return S_OK;
}

void FreeConnectionsBlock(EXCLHOST_CONNECTIONS* pBlock)
{
    if (pBlock)
        ::HeapFree(::GetProcessHeap(), 0, pBlock); // a failed free of our own block leaves nothing to do
}
