#include "PolicyBlock.h"

#include <oleauto.h> // VT_BSTR

#include <cstring>
#include <limits>

namespace ExclHostImpl
{
namespace
{
// The block: the policy, then every entry, then every name with its NUL.
static_assert(sizeof(EXCLHOST_POLICY) % alignof(EXCLHOST_LIST_ENTRY) == 0, "entries follow the policy aligned");
static_assert(sizeof(EXCLHOST_LIST_ENTRY) % alignof(WCHAR) == 0, "names follow the entries aligned");

bool AddSize(size_t* pcb, size_t cbMore)
{
    if (cbMore > std::numeric_limits<size_t>::max() - *pcb)
        return false;
    *pcb += cbMore;
    return true;
}
} // namespace

HRESULT PackPolicy(const CPolicySnapshot& snapshot, EXCLHOST_POLICY** ppPolicy)
{
    *ppPolicy = nullptr;
    size_t cEntries = 0;
    size_t cchNames = 0;
    for (const auto& list : snapshot.lists)
    {
        cEntries += list.entries.size();
        for (const auto& entry : list.entries)
        {
            if (entry.wVarType == VT_BSTR)
                cchNames += entry.strName.size() + 1;
        }
    }
    size_t cb = sizeof(EXCLHOST_POLICY);
    if (cEntries > std::numeric_limits<DWORD>::max() || !AddSize(&cb, cEntries * sizeof(EXCLHOST_LIST_ENTRY)) ||
        !AddSize(&cb, cchNames * sizeof(WCHAR)))
        return E_OUTOFMEMORY;
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pPolicy = reinterpret_cast<EXCLHOST_POLICY*>(pbBlock);
    auto* pEntry = reinterpret_cast<EXCLHOST_LIST_ENTRY*>(pbBlock + sizeof(EXCLHOST_POLICY));
    auto* pchName = reinterpret_cast<WCHAR*>(pEntry + cEntries);
    pPolicy->cbSize = sizeof(EXCLHOST_POLICY);
    pPolicy->lCurrentProfileTypes = snapshot.lCurrentProfileTypes;
    pPolicy->hrModifyState = snapshot.hrModifyState;
    pPolicy->lModifyState = SUCCEEDED(snapshot.hrModifyState) ? snapshot.lModifyState : 0;
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
    {
        const CListSnapshot& list = snapshot.lists[i];
        EXCLHOST_PROFILE_LIST& out = pPolicy->aProfiles[i];
        out.lProfileType = list.lProfileType;
        out.fCurrent = (snapshot.lCurrentProfileTypes & list.lProfileType) != 0;
        out.hrList = list.hrList;
        out.cEntries = static_cast<DWORD>(list.entries.size());
        out.pEntries = list.entries.empty() ? nullptr : pEntry;
        for (const auto& entry : list.entries)
        {
            pEntry->wVarType = entry.wVarType;
            if (entry.wVarType == VT_BSTR)
            {
                std::memcpy(pchName, entry.strName.data(), entry.strName.size() * sizeof(WCHAR));
                pchName[entry.strName.size()] = L'\0';
                pEntry->pszName = pchName;
                pEntry->cchName = static_cast<DWORD>(entry.strName.size());
                pchName += entry.strName.size() + 1;
            }
            ++pEntry;
        }
    }
    *ppPolicy = pPolicy;
    return S_OK;
}

void FreePolicyBlock(EXCLHOST_POLICY* pPolicy)
{
    if (pPolicy)
        ::HeapFree(::GetProcessHeap(), 0, pPolicy); // a failed free of our own block leaves nothing to do
}
} // namespace ExclHostImpl
