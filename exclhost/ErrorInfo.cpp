// One fiber-local slot per module holds each thread's record. Fiber-local
// storage frees a thread's record through its callback when the thread ends,
// in the DLL and in a host that links the static library alike; a DLL that is
// unloaded frees the slot first, so that no callback is left pointing into it.

#include "ErrorInfo.h"

#include <cwchar>

namespace ExclHostImpl
{
namespace
{
struct CRecord
{
    HRESULT hr;
    DWORD dwWin32Error;
    DWORD dwProcessId;
    WCHAR szDetail[MAX_PATH];
};

INIT_ONCE g_slotOnce = INIT_ONCE_STATIC_INIT;
DWORD g_dwSlot = FLS_OUT_OF_INDEXES;

VOID WINAPI FreeRecord(PVOID pvRecord)
{
    // A record is plain data; the heap is the process's, so nothing here
    // depends on the library's own run time.
    ::HeapFree(::GetProcessHeap(), 0, pvRecord); // nothing can be done about a failed free at thread end
}

BOOL CALLBACK AllocateSlot(PINIT_ONCE, PVOID, PVOID*)
{
    g_dwSlot = ::FlsAlloc(FreeRecord);
    return TRUE; // without a slot the records are not kept: ExclHostGetLastErrorInfo says S_FALSE
}

DWORD Slot()
{
    ::InitOnceExecuteOnce(&g_slotOnce, AllocateSlot, nullptr, nullptr); // AllocateSlot never fails
    return g_dwSlot;
}

CRecord* ThisThreadsRecord(bool fCreate)
{
    const DWORD dwSlot = Slot();
    if (dwSlot == FLS_OUT_OF_INDEXES)
        return nullptr;
    auto* pRecord = static_cast<CRecord*>(::FlsGetValue(dwSlot));
    if (pRecord || !fCreate)
        return pRecord;
    pRecord = static_cast<CRecord*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(CRecord)));
    if (pRecord && !::FlsSetValue(dwSlot, pRecord))
    {
        ::HeapFree(::GetProcessHeap(), 0, pRecord); // never stored, so never freed elsewhere
        pRecord = nullptr;
    }
    return pRecord;
}
} // namespace

namespace ErrorInfo
{
void Record(HRESULT hr, DWORD dwWin32Error, DWORD dwProcessId, const wchar_t* pszDetail)
{
    // The record is the only outcome the caller reads; its own bookkeeping
    // must not change the thread's last error either.
    const DWORD dwLastError = ::GetLastError();
    CRecord* pRecord = ThisThreadsRecord(true);
    if (pRecord)
    {
        if (dwWin32Error == 0 && FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_WIN32)
            dwWin32Error = HRESULT_CODE(hr);
        pRecord->hr = hr;
        pRecord->dwWin32Error = dwWin32Error;
        pRecord->dwProcessId = dwProcessId;
        const size_t cchDetail = pszDetail ? std::wcslen(pszDetail) : 0;
        const size_t cchCopy = cchDetail < MAX_PATH ? cchDetail : MAX_PATH - 1;
        if (cchCopy > 0)
            std::wmemcpy(pRecord->szDetail, pszDetail, cchCopy);
        pRecord->szDetail[cchCopy] = L'\0';
    }
    ::SetLastError(dwLastError);
}

HRESULT Get(EXCLHOST_ERROR_INFO* pInfo)
{
    const DWORD dwLastError = ::GetLastError();
    const CRecord* pRecord = ThisThreadsRecord(false);
    ::SetLastError(dwLastError);
    pInfo->hrResult = pRecord ? pRecord->hr : S_OK;
    pInfo->dwWin32Error = pRecord ? pRecord->dwWin32Error : 0;
    pInfo->dwProcessId = pRecord ? pRecord->dwProcessId : 0;
    if (pRecord)
        std::wmemcpy(pInfo->szDetail, pRecord->szDetail, MAX_PATH);
    else
        pInfo->szDetail[0] = L'\0';
    return pRecord ? S_OK : S_FALSE;
}

void Unload()
{
    if (g_dwSlot != FLS_OUT_OF_INDEXES)
        ::FlsFree(g_dwSlot); // frees the records still held; a failure leaves nothing more to do
    g_dwSlot = FLS_OUT_OF_INDEXES;
}
} // namespace ErrorInfo
} // namespace ExclHostImpl
