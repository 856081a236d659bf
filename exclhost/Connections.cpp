#include "Connections.h"

namespace ExclHostImpl
{
namespace Connections
{
namespace
{
std::wstring Text(PCWSTR psz) { return psz ? psz : L""; }

// AdapterName is ASCII: a GUID in braces.
std::wstring AsciiText(PCSTR psz)
{
    std::wstring str;
    for (; psz && *psz; ++psz)
        str += static_cast<wchar_t>(static_cast<unsigned char>(*psz));
    return str;
}
} // namespace

HRESULT List(std::vector<CConnection>* pConnections, ULONG cbFirstTry)
{
    std::vector<ULONGLONG> buffer;
    const IP_ADAPTER_ADDRESSES* pFirst = nullptr;
    const HRESULT hr = ExclFw::AdapterAddresses::Read(cbFirstTry, &buffer, &pFirst);
    if (FAILED(hr))
        return hr;

    std::vector<CConnection> connections;
    for (const IP_ADAPTER_ADDRESSES* pAdapter = pFirst; pAdapter; pAdapter = pAdapter->Next)
    {
        CConnection connection;
        connection.strAdapterGuid = AsciiText(pAdapter->AdapterName);
        connection.strName = Text(pAdapter->FriendlyName);
        connection.strDescription = Text(pAdapter->Description);
        connection.ulIfType = pAdapter->IfType;
        connection.fUp = pAdapter->OperStatus == IfOperStatusUp;
        connection.ullLuid = pAdapter->Luid.Value;
        connections.push_back(std::move(connection));
    }
    *pConnections = std::move(connections);
    return S_OK;
}

const CConnection* FindByGuid(const std::vector<CConnection>& connections, const std::wstring& strAdapterGuid)
{
    for (const CConnection& connection : connections)
    {
        if (::CompareStringOrdinal(connection.strAdapterGuid.c_str(), -1, strAdapterGuid.c_str(), -1, TRUE) ==
            CSTR_EQUAL)
            return &connection;
    }
    return nullptr;
}
} // namespace Connections
} // namespace ExclHostImpl
