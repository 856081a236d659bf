// The DLL as hosts load it: found by the loader beside a C host, and loaded
// and unloaded by a host while the library still has work in flight (a
// thread's error record and a policy read that outlives its wait).

#include <gtest/gtest.h>

#include <thread>

#include "ChildProcess.h"
#include "HeapUse.h"
#include "HostFolder.h"
#include "HostTestPaths.h"
#include "Scratch.h"
#include "StandinLock.h"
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

// FreeLibrary with a policy read still running (it timed out) and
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

    {
        // The stand-in's state held: the policy object cannot answer meanwhile.
        const Standin::CStatePath statePath(standin.Path());
        Standin::CStateLock stateLock(statePath);
        ASSERT_EQ(stateLock.Acquire(), S_OK);
        EXCLHOST_POLICY* pPolicy = nullptr;
        EXPECT_EQ(pfnReadPolicy(200, &pPolicy), EXCLHOST_E_POLICY_TIMEOUT);
        EXPECT_EQ(pPolicy, nullptr);
        pfnFreePolicy(pPolicy);
        ASSERT_TRUE(::FreeLibrary(hModule));
        ::SetEvent(hUnloaded.Get());
        recorder.join();
    }

    // The reading thread goes on in the module, which it kept loaded: it
    // finishes its read (the object's last release is logged), then lets go.
    auto isLoaded = [&strDll] {
        HMODULE hStill = nullptr;
        return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, strDll.c_str(), &hStill) != FALSE;
    };
    const ULONGLONG ullEnd = ::GetTickCount64() + kHangMs;
    while ((CountLines(standin.Log(), L"release") == 0 || isLoaded()) && ::GetTickCount64() < ullEnd)
        ::Sleep(20);
    EXPECT_EQ(CountLines(standin.Log(), L"release"), 1u) << "the read did not finish";
    EXPECT_FALSE(isLoaded()) << "the module stayed loaded";
}

// A host that loads the DLL for each use and frees it after: every round
// gives back what it took (a statically linked C++ run time keeps a pool for
// exceptions of its own, some 74 KB, on each load).
TEST(ExclhostDllTest, LoadingAndFreeingItKeepsNoHeap)
{
    constexpr unsigned kRounds = 1000;
    const LONGLONG llKept = HeapBytesKeptByLoading(kExclhostDllPath, kRounds);
    EXPECT_LT(llKept, 64 * 1024) << "kept after " << kRounds << " rounds";
}

// The C host linked with the static library by the guide's command: it
// builds (the build links it) and it runs, with no DLL of the library.
TEST(ExclhostDllTest, AHostInCUsesTheStaticLibrary)
{
    CScratchDir scratch;
    // cppcheck-suppress unreadVariable ; held for its effect: the state the host reads
    const CStandinScratch standin(scratch.File(L"state"));
    ASSERT_TRUE(CopyProgram(kCHostStaticPath, scratch.File(L"c_host.exe")));
    CChildProcess child;
    ASSERT_TRUE(child.Start(scratch.File(L"c_host.exe"), L"c_host"));
    EXPECT_EQ(child.Wait(), 0u) << "answers that are not the documented ones";
}

// The DLL as a C host uses it: copied beside the program, found by the loader.
TEST(ExclhostDllTest, AHostInCUsesTheDll)
{
    CScratchDir scratch;
    ASSERT_TRUE(CopyProgram(kCHostPath, scratch.File(L"c_host.exe")));
    ASSERT_TRUE(CopyProgram(kExclhostDllPath, scratch.File(L"exclhost.dll")));
    const CCaptured run = RunCaptured(scratch.File(L"c_host.exe"), L"");
    EXPECT_EQ(run.dwExit, 0u) << run.strOut << run.strErr;
}
