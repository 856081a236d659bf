#include "HeapUse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
bool LoadAndFree(const std::wstring& strPath)
{
    HMODULE hModule = ::LoadLibraryW(strPath.c_str());
    EXPECT_NE(hModule, nullptr) << "error " << ::GetLastError();
    if (!hModule)
        return false;
    const BOOL fFreed = ::FreeLibrary(hModule);
    EXPECT_TRUE(fFreed) << "error " << ::GetLastError();
    return fFreed != FALSE;
}


// Wine's heap checking (WINEDEBUG=warn+heap, as scripts/heap-check runs)
// holds the last 1024 blocks freed in a heap before it really frees them,
// and a walk shows them as in use: a count after a run of frees saw what the
// run had freed. Freeing this many tiny blocks first fills that queue with
// blocks of the same few bytes, at every count; elsewhere it is only a few
// allocations more.
void FlushDelayedFrees(HANDLE hHeap)
{
    constexpr size_t kBlocks = 4096;
    static void* s_apBlocks[kBlocks];
    size_t cTaken = 0;
    while (cTaken < kBlocks && (s_apBlocks[cTaken] = ::HeapAlloc(hHeap, 0, 1)) != nullptr)
        ++cTaken;
    for (size_t i = 0; i < cTaken; ++i)
        ::HeapFree(hHeap, 0, s_apBlocks[i]); // blocks of this function's own, freed as taken
}
} // namespace

ULONGLONG HeapBytesInUse()
{
    // The list is read before anything is allocated for it, so a heap of its
    // own cannot be made meanwhile.
    std::vector<HANDLE> heaps(64);
    DWORD cHeaps = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    while (cHeaps > heaps.size())
    {
        heaps.resize(cHeaps);
        cHeaps = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    }
    for (DWORD i = 0; i < cHeaps && i < heaps.size(); ++i)
        FlushDelayedFrees(heaps[i]);
    ULONGLONG ullBytes = 0;
    for (DWORD i = 0; i < cHeaps && i < heaps.size(); ++i)
    {
        if (!::HeapLock(heaps[i]))
        {
            ADD_FAILURE() << "HeapLock: error " << ::GetLastError();
            return 0;
        }
        PROCESS_HEAP_ENTRY entry = {};
        while (::HeapWalk(heaps[i], &entry))
        {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                ullBytes += entry.cbData;
        }
        const DWORD dwWalkEnd = ::GetLastError();
        ::HeapUnlock(heaps[i]); // a heap this process locked is unlocked, or nothing more can be done
        if (dwWalkEnd != ERROR_NO_MORE_ITEMS)
        {
            ADD_FAILURE() << "HeapWalk: error " << dwWalkEnd;
            return 0;
        }
    }
    return ullBytes;
}

LONGLONG HeapBytesKeptByLoading(const std::wstring& strPath, unsigned nRounds)
{
    if (!LoadAndFree(strPath))
        return 0;
    const ULONGLONG ullBefore = HeapBytesInUse();
    for (unsigned i = 0; i < nRounds; ++i)
    {
        if (!LoadAndFree(strPath))
            return 0;
    }
    return static_cast<LONGLONG>(HeapBytesInUse() - ullBefore);
}
