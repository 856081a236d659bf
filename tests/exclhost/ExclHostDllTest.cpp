// The DLL loaded and unloaded by a host while the library still has work in
// flight: a thread's error record and a policy read that outlives its wait.

#include <gtest/gtest.h>

#include <thread>

#include "HostTestPaths.h"
#include "Scratch.h"
#include "StandinScratch.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
using PfnCheckName = HRESULT(WINAPI*)(LPCWSTR, DWORD);
using PfnReadPolicy = HRESULT(WINAPI*)(DWORD, EXCLHOST_POLICY**);
using PfnFreePolicy = void(WINAPI*)(EXCLHOST_POLICY*);

template <typename TPfn>
TPfn Export(HMODULE hModule, const char* pszName)
{
    // The export's type is the header's; GetProcAddress knows none.
    return reinterpret_cast<TPfn>(reinterpret_cast<void*>(::GetProcAddress(hModule, pszName)));
}
} // namespace

// FreeLibrary with a policy read still running (it was given no time) and
// with a thread that holds an error record: neither the reading thread nor
// the thread's end runs code that is gone, and the module goes once the
// reading thread is done.
TEST(ExclhostDllTest, UnloadingTheDllLeavesNothingRunningInIt)
{
    constexpr DWORD kHangMs = 10000;
    CScratchDir scratch;
    const CStandinScratch standin(scratch.File(L"state"));
    const std::wstring strDll = scratch.File(L"exclhost.dll");
    ASSERT_TRUE(CopyProgram(kExclhostDllPath, strDll));
    HMODULE hModule = ::LoadLibraryW(strDll.c_str());
    ASSERT_NE(hModule, nullptr) << ::GetLastError();
    const auto pfnCheckName = Export<PfnCheckName>(hModule, "ExclHostCheckName");
    const auto pfnReadPolicy = Export<PfnReadPolicy>(hModule, "ExclHostReadPolicy");
    const auto pfnFreePolicy = Export<PfnFreePolicy>(hModule, "ExclHostFreePolicy");
    ASSERT_TRUE(pfnCheckName && pfnReadPolicy && pfnFreePolicy);

    CUniqueHandle hUnloaded(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CUniqueHandle hRecorded(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread recorder([&] {
        EXPECT_EQ(pfnCheckName(L"N", EXCLHOST_NAME_FOR_SET), S_OK);
        ::SetEvent(hRecorded.Get());
        ::WaitForSingleObject(hUnloaded.Get(), kHangMs);
        // Ends now, with its record made by a module that is gone.
    });
    ASSERT_EQ(::WaitForSingleObject(hRecorded.Get(), kHangMs), WAIT_OBJECT_0);

    EXCLHOST_POLICY* pPolicy = nullptr;
    const HRESULT hr = pfnReadPolicy(EXCLHOST_TIMEOUT_NONE, &pPolicy);
    EXPECT_TRUE(hr == EXCLHOST_E_POLICY_TIMEOUT || hr == S_OK) << std::hex << hr;
    pfnFreePolicy(pPolicy);
    ASSERT_TRUE(::FreeLibrary(hModule));
    ::SetEvent(hUnloaded.Get());
    recorder.join();

    // The reading thread kept the module loaded; it lets go as it ends.
    const ULONGLONG ullEnd = ::GetTickCount64() + kHangMs;
    HMODULE hStill = nullptr;
    while (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, strDll.c_str(), &hStill) &&
           ::GetTickCount64() < ullEnd)
        ::Sleep(20);
    EXPECT_FALSE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, strDll.c_str(), &hStill))
        << "the module stayed loaded";
}
