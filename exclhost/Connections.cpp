#include "Connections.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include "LastErrorResult.h"

namespace ExclHostImpl
{
namespace Connections
{
namespace
{
// Without INCLUDE_ALL_INTERFACES only the interfaces bound to IPv4 or IPv6
// are listed; a list may name a connection whose binding is off, and that
// name is not stale. Addresses are not wanted, so none are fetched.
constexpr ULONG kFlags = GAA_FLAG_INCLUDE_ALL_INTERFACES | GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                         GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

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
    // In ULONGLONGs, for the alignment IP_ADAPTER_ADDRESSES needs.
    std::vector<ULONGLONG> buffer;
    ULONG cb = cbFirstTry;
    ULONG ulResult = ERROR_BUFFER_OVERFLOW;
    // Each failed call says what it needs now; adapters that come meanwhile
    // can need more again, so the growth is bounded, not the size.
    for (int i = 0; i < kMaxAttempts && ulResult == ERROR_BUFFER_OVERFLOW; ++i)
    {
        buffer.assign((static_cast<size_t>(cb) + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
        cb = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        ulResult = ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                          reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &cb);
    }
    if (ulResult == ERROR_NO_DATA)
    {
        pConnections->clear();
        return S_OK;
    }
    if (ulResult != ERROR_SUCCESS)
        return Win32ErrorResult(ulResult);

    std::vector<CConnection> connections;
    for (auto* pAdapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); pAdapter;
         pAdapter = pAdapter->Next)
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
