#include "FenceCheck.h"

#include <cstring>
#include <limits>
#include <vector>

#include "Fence.h"

namespace ExclHostImpl
{
namespace FenceCheck
{
namespace
{
namespace Fence = ExclFw::Fence;

// The header's path of the value is the one the fence reads.
static_assert(sizeof(EXCLHOST_FENCE_POLICY_VALUE) / sizeof(wchar_t) ==
                  sizeof(L"HKLM\\") / sizeof(wchar_t) - 1 + sizeof(Fence::kPolicyKey) / sizeof(wchar_t) - 1 +
                      sizeof(L"\\") / sizeof(wchar_t) - 1 + sizeof(Fence::kAllowedAdaptersValue) / sizeof(wchar_t),
              "EXCLHOST_FENCE_POLICY_VALUE is HKLM\\kPolicyKey\\kAllowedAdaptersValue");

std::wstring Refusal(const std::wstring& strWhy)
{
    return std::wstring(EXCLHOST_FENCE_POLICY_VALUE) + L": " + strWhy;
}

DWORD StateOf(Fence::EPolicy ePolicy)
{
    switch (ePolicy)
    {
    case Fence::EPolicy::Absent: return EXCLHOST_FENCE_NONE;
    case Fence::EPolicy::InForce: return EXCLHOST_FENCE_IN_FORCE;
    case Fence::EPolicy::Unreadable: return EXCLHOST_FENCE_UNREADABLE;
    }
    return EXCLHOST_FENCE_UNREADABLE; // unreachable: every state is above
}

size_t Units(const std::wstring& str) { return str.size() + 1; }

LPCWSTR CopyString(const std::wstring& str, WCHAR** ppch)
{
    WCHAR* const pch = *ppch;
    std::memcpy(pch, str.c_str(), Units(str) * sizeof(WCHAR));
    *ppch += Units(str);
    return pch;
}

// The block: the structure, the adapters, the pattern pointers, then every
// string with its NUL.
static_assert(sizeof(EXCLHOST_FENCE) % alignof(EXCLHOST_FENCE_ADAPTER) == 0, "adapters follow aligned");
static_assert(sizeof(EXCLHOST_FENCE_ADAPTER) % alignof(LPCWSTR) == 0, "pattern pointers follow aligned");
static_assert(sizeof(LPCWSTR) % alignof(WCHAR) == 0, "strings follow the pointers aligned");

struct CAdapterOff
{
    const Fence::CAdapter* pAdapter;
    Fence::CDecision decision;
};
} // namespace

HRESULT CheckOff(const std::wstring& strName, std::wstring* pstrDetail)
{
    const Fence::CDecision decision = Fence::CheckOff(strName.data(), strName.size());
    if (decision.fAllowed)
        return S_OK;
    *pstrDetail = Refusal(Fence::Reason(decision));
    return EXCLHOST_E_REFUSED_BY_POLICY;
}

std::wstring ExclsetRefusalDetail()
{
    // A set's own check allowed it, so the policy or the adapters changed
    // before exclset read them (a reconcile's change has no check of ours).
    return Refusal(L"exclset refused the off (exit status 6) by the policy and the adapters as it read them; its "
                   L"event in the Application log says why");
}

HRESULT Read(EXCLHOST_FENCE** ppBlock)
{
    *ppBlock = nullptr;
    const Fence::CPolicy policy = Fence::ReadPolicy();
    std::vector<Fence::CAdapter> adapters;
    HRESULT hrAdapters = S_OK;
    if (policy.ePolicy == Fence::EPolicy::InForce)
        hrAdapters = Fence::ListAdapters(&adapters);
    std::vector<CAdapterOff> offs;
    size_t cch = 0;
    if (SUCCEEDED(hrAdapters))
    {
        for (const Fence::CAdapter& adapter : adapters)
        {
            // Each adapter's name decided as a set decides it.
            offs.push_back({&adapter, Fence::Decide(policy, adapter.strName.data(), adapter.strName.size(), adapters,
                                                    S_OK)});
            cch += Units(adapter.strName) + Units(adapter.strDescription) +
                   (offs.back().decision.fAllowed ? Units(offs.back().decision.strPattern) : 0);
        }
    }
    for (const std::wstring& strPattern : policy.patterns)
        cch += Units(strPattern);
    // A policy and a machine's adapters are far from these bounds; the check
    // keeps the sum below from wrapping all the same.
    if (offs.size() > std::numeric_limits<DWORD>::max() || policy.patterns.size() > std::numeric_limits<DWORD>::max() ||
        cch > std::numeric_limits<DWORD>::max())
        return E_OUTOFMEMORY;
    const size_t cb = sizeof(EXCLHOST_FENCE) + offs.size() * sizeof(EXCLHOST_FENCE_ADAPTER) +
                      policy.patterns.size() * sizeof(LPCWSTR) + cch * sizeof(WCHAR);
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pBlock = reinterpret_cast<EXCLHOST_FENCE*>(pbBlock);
    auto* pAdapter = reinterpret_cast<EXCLHOST_FENCE_ADAPTER*>(pbBlock + sizeof(EXCLHOST_FENCE));
    auto* ppszPattern = reinterpret_cast<LPCWSTR*>(pAdapter + offs.size());
    auto* pch = reinterpret_cast<WCHAR*>(ppszPattern + policy.patterns.size());
    pBlock->cbSize = sizeof(EXCLHOST_FENCE);
    pBlock->dwState = StateOf(policy.ePolicy);
    pBlock->hrPolicy = policy.ePolicy == Fence::EPolicy::Unreadable ? policy.hrUnreadable : S_OK;
    pBlock->hrAdapters = hrAdapters;
    pBlock->cPatterns = static_cast<DWORD>(policy.patterns.size());
    pBlock->ppszPatterns = policy.patterns.empty() ? nullptr : ppszPattern;
    for (const std::wstring& strPattern : policy.patterns)
        *ppszPattern++ = CopyString(strPattern, &pch);
    pBlock->cAdapters = static_cast<DWORD>(offs.size());
    pBlock->pAdapters = offs.empty() ? nullptr : pAdapter;
    for (const CAdapterOff& off : offs)
    {
        pAdapter->pszName = CopyString(off.pAdapter->strName, &pch);
        pAdapter->pszDescription = CopyString(off.pAdapter->strDescription, &pch);
        pAdapter->fOffAllowed = off.decision.fAllowed ? TRUE : FALSE;
        pAdapter->pszPattern = off.decision.fAllowed ? CopyString(off.decision.strPattern, &pch) : nullptr;
        ++pAdapter;
    }
    *ppBlock = pBlock;
    return FAILED(hrAdapters) ? S_FALSE : S_OK;
}

void FreeBlock(EXCLHOST_FENCE* pBlock)
{
    if (pBlock)
        ::HeapFree(::GetProcessHeap(), 0, pBlock); // a failed free of our own block leaves nothing to do
}
} // namespace FenceCheck
} // namespace ExclHostImpl
