#include "RecordBlock.h"

#include <cwchar>
#include <limits>
#include <string>

namespace ExclHostImpl
{
namespace RecordBlock
{
// The sizes the integration guide's .NET declarations give.
static_assert(sizeof(EXCLHOST_RECORD_ENTRY) == 1132, "the guide's EXCLHOST_RECORD_ENTRY");
static_assert(sizeof(EXCLHOST_RECORD) == 24, "the guide's EXCLHOST_RECORD");

namespace
{
template <size_t N> void PutText(const std::wstring& str, WCHAR (&sz)[N])
{
    // GUIDs, set names (at most 254 units) and file names fit; anything longer is cut, never overrun.
    const size_t cch = str.size() < N ? str.size() : N - 1;
    std::wmemcpy(sz, str.data(), cch);
    sz[cch] = L'\0';
}
} // namespace

HRESULT Pack(const std::vector<CAdapterRecord>& records, EXCLHOST_RECORD** ppRecord)
{
    *ppRecord = nullptr;
    static_assert(sizeof(EXCLHOST_RECORD) % alignof(EXCLHOST_RECORD_ENTRY) == 0, "entries follow aligned");
    if (records.size() > (std::numeric_limits<DWORD>::max)() / sizeof(EXCLHOST_RECORD_ENTRY))
        return E_OUTOFMEMORY;
    const size_t cb = sizeof(EXCLHOST_RECORD) + records.size() * sizeof(EXCLHOST_RECORD_ENTRY);
    BYTE* pbBlock = static_cast<BYTE*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cb));
    if (!pbBlock)
        return E_OUTOFMEMORY;
    auto* pRecord = reinterpret_cast<EXCLHOST_RECORD*>(pbBlock);
    auto* pEntries = reinterpret_cast<EXCLHOST_RECORD_ENTRY*>(pbBlock + sizeof(EXCLHOST_RECORD));
    pRecord->cbSize = sizeof(EXCLHOST_RECORD);
    pRecord->cbEntry = sizeof(EXCLHOST_RECORD_ENTRY);
    pRecord->cEntries = static_cast<DWORD>(records.size());
    pRecord->pEntries = records.empty() ? nullptr : pEntries;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CAdapterRecord& record = records[i];
        EXCLHOST_RECORD_ENTRY& entry = pEntries[i];
        PutText(record.strAdapterGuid, entry.szAdapterGuid);
        PutText(record.strName, entry.szName);
        entry.lProfilesHeld = record.lProfilesAdded;
        entry.lProfilesAdding = record.lProfilesAdding;
        entry.lProfilesRemoving = record.lProfilesRemoving;
        entry.ftSet.dwLowDateTime = static_cast<DWORD>(record.ullTimeSet);
        entry.ftSet.dwHighDateTime = static_cast<DWORD>(record.ullTimeSet >> 32);
        PutText(record.strTool, entry.szTool);
    }
    *ppRecord = pRecord;
    return S_OK;
}

void Free(EXCLHOST_RECORD* pRecord)
{
    if (pRecord)
        ::HeapFree(::GetProcessHeap(), 0, pRecord); // a failed free of our own block leaves nothing to do
}
} // namespace RecordBlock
} // namespace ExclHostImpl
