#include "Fence.h"

#include "AdapterAddresses.h"
#include "LastErrorResult.h"

namespace ExclFw::AdapterAddresses
{
namespace
{
constexpr ULONG kFlags = GAA_FLAG_INCLUDE_ALL_INTERFACES | GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                         GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
} // namespace

HRESULT Read(ULONG cbFirstTry, std::vector<ULONGLONG>* pBuffer, const IP_ADAPTER_ADDRESSES** ppFirst)
{
    *ppFirst = nullptr;
    ULONG cb = cbFirstTry;
    ULONG ulResult = ERROR_BUFFER_OVERFLOW;
    // Each failed call says what it needs now.
    for (int i = 0; i < kMaxAttempts && ulResult == ERROR_BUFFER_OVERFLOW; ++i)
    {
        pBuffer->assign((static_cast<size_t>(cb) + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
        cb = static_cast<ULONG>(pBuffer->size() * sizeof(ULONGLONG));
        ulResult = ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                          reinterpret_cast<PIP_ADAPTER_ADDRESSES>(pBuffer->data()), &cb);
    }
    if (ulResult == ERROR_NO_DATA)
        return S_OK;
    if (ulResult != ERROR_SUCCESS)
        return Win32ErrorResult(ulResult);
    *ppFirst = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(pBuffer->data());
    return S_OK;
}
} // namespace ExclFw::AdapterAddresses

namespace ExclFw::Fence
{
namespace
{
std::wstring Text(PCWSTR psz) { return psz ? psz : L""; }
} // namespace

HRESULT ListAdapters(std::vector<CAdapter>* pAdapters)
{
    pAdapters->clear();
    std::vector<ULONGLONG> buffer;
    const IP_ADAPTER_ADDRESSES* pFirst = nullptr;
    const HRESULT hr = AdapterAddresses::Read(AdapterAddresses::kFirstTryBytes, &buffer, &pFirst);
    if (FAILED(hr))
        return hr;
    for (const IP_ADAPTER_ADDRESSES* pAdapter = pFirst; pAdapter; pAdapter = pAdapter->Next)
        pAdapters->push_back(CAdapter{Text(pAdapter->FriendlyName), Text(pAdapter->Description)});
    return S_OK;
}
} // namespace ExclFw::Fence
