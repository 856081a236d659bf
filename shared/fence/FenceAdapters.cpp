#include "Fence.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include "LastErrorResult.h"

namespace ExclFw::Fence
{
namespace
{
// Every interface, bound or not: a list may name a connection whose binding
// is off. No addresses are wanted.
constexpr ULONG kFlags = GAA_FLAG_INCLUDE_ALL_INTERFACES | GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                         GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
// Adapters that come while the list is read can make it grow again: the
// tries are bounded, not the size.
constexpr int kMaxAttempts = 4;
constexpr ULONG kFirstTryBytes = 16 * 1024;

std::wstring Text(PCWSTR psz) { return psz ? psz : L""; }
} // namespace

HRESULT ListAdapters(std::vector<CAdapter>* pAdapters)
{
    pAdapters->clear();
    // In ULONGLONGs, for the alignment IP_ADAPTER_ADDRESSES needs.
    std::vector<ULONGLONG> buffer;
    ULONG cb = kFirstTryBytes;
    ULONG ulResult = ERROR_BUFFER_OVERFLOW;
    for (int i = 0; i < kMaxAttempts && ulResult == ERROR_BUFFER_OVERFLOW; ++i)
    {
        buffer.assign((static_cast<size_t>(cb) + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
        cb = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        ulResult = ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                          reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &cb);
    }
    if (ulResult == ERROR_NO_DATA)
        return S_OK;
    if (ulResult != ERROR_SUCCESS)
        return Win32ErrorResult(ulResult);
    for (auto* pAdapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); pAdapter;
         pAdapter = pAdapter->Next)
        pAdapters->push_back(CAdapter{Text(pAdapter->FriendlyName), Text(pAdapter->Description)});
    return S_OK;
}
} // namespace ExclFw::Fence
