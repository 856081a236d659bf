// The holders where a slip leaks without a sign: Put() on a holder that still
// holds something, and a mapped view that outlives its use.

#include <gtest/gtest.h>

#include <string>

#include "UniqueHandle.h"
#include "UniqueRegKey.h"

namespace
{
bool HandleIsOpen(HANDLE h)
{
    DWORD dwFlags = 0;
    return ::GetHandleInformation(h, &dwFlags) != FALSE;
}

bool KeyIsOpen(HKEY hKey)
{
    DWORD cSubKeys = 0;
    return ::RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &cSubKeys, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
} // namespace

// A holder reused for a second open (a retry, a loop) must close the first
// before the call writes over its address. Checked between Put() and the
// write: a closed handle's value is handed out again by the next open.
TEST(HoldersTest, PutClosesWhatWasHeldAndHandsOutNone)
{
    CUniqueHandle hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(hEvent);
    const HANDLE hFirstEvent = hEvent.Get();
    HANDLE* phEvent = hEvent.Put();
    EXPECT_FALSE(HandleIsOpen(hFirstEvent)) << "the event held before Put() is still open";
    EXPECT_EQ(*phEvent, nullptr);
    EXPECT_FALSE(hEvent);

    wchar_t szPath[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, szPath), 0u);
    const std::wstring strFile = std::wstring(szPath) + L"holders-test-" + std::to_wstring(::GetCurrentProcessId());
    CUniqueFileHandle hFile(::CreateFileW(strFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(hFile);
    const HANDLE hFirstFile = hFile.Get();
    HANDLE* phFile = hFile.Put();
    EXPECT_FALSE(HandleIsOpen(hFirstFile)) << "the file held before Put() is still open";
    EXPECT_EQ(*phFile, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(hFile);

    CUniqueRegKey key;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Put()), ERROR_SUCCESS);
    const HKEY hFirstKey = key.Get();
    ASSERT_TRUE(KeyIsOpen(hFirstKey));
    HKEY* phKey = key.Put();
    EXPECT_FALSE(KeyIsOpen(hFirstKey)) << "the key held before Put() is still open";
    EXPECT_EQ(*phKey, nullptr);
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, phKey), ERROR_SUCCESS);
    EXPECT_TRUE(KeyIsOpen(key.Get()));
}

bool IsMapped(const void* pAddress)
{
    MEMORY_BASIC_INFORMATION info{};
    return ::VirtualQuery(pAddress, &info, sizeof(info)) == sizeof(info) && info.State != MEM_FREE;
}

// A view that a holder gives up for another, or with itself, is unmapped: a
// view left behind keeps its address range and its section (on Windows its
// name too, so that the next reader of the debugger output finds it held).
TEST(HoldersTest, AViewReplacedOrLeftIsUnmapped)
{
    CUniqueHandle hMapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(hMapping);
    const void* pFirst = nullptr;
    {
        CUniqueMappedView view(::MapViewOfFile(hMapping.Get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(view);
        pFirst = view.Get();
        view.Reset(::MapViewOfFile(hMapping.Get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(view);
        EXPECT_FALSE(IsMapped(pFirst)) << "the view replaced is still mapped";
        pFirst = view.Get();
        ASSERT_TRUE(IsMapped(pFirst));
    }
    EXPECT_FALSE(IsMapped(pFirst)) << "the view is still mapped after its holder";
}
