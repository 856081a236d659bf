// The fault injector on a child of its own, whose exit status tells what it saw.

#include <gtest/gtest.h>

#include <string>

#include "ChildFaults.h"
#include "Scratch.h"
#include "TestPaths.h"

namespace
{
constexpr DWORD kTimeoutMs = 60000;
const CTestPath kFaultTarget{L"kit_fault_target.exe"};
constexpr ULONG64 kFailHr = static_cast<ULONG>(E_FAIL);
constexpr ULONG64 kInvalidHandle = ~0ull;

struct CKitRun
{
    CScratchDir scratch;
    std::wstring strMarker = scratch.File(L"marker");

    HRESULT Run(CFaultyChild& child, DWORD* pdwExit) const
    {
        return child.Run(kFaultTarget, strMarker, scratch.Path(), kTimeoutMs, pdwExit);
    }
};
} // namespace

TEST(KitChildFaultsTest, WithoutRedirectsTheChildRunsAsItShips)
{
    CKitRun run;
    CFaultyChild child;
    DWORD dwExit = 0;
    ASSERT_EQ(run.Run(child, &dwExit), S_OK);
    // Real calls succeeded, and its own exception reached its own handler.
    EXPECT_EQ(dwExit, 0u);
    EXPECT_FALSE(FileExists(run.strMarker));
}

TEST(KitChildFaultsTest, AFailedImportReturnsTheChosenValueAtEveryCall)
{
    CKitRun run;
    CFaultyChild child;
    child.Fail("ole32.dll", "CoInitializeEx", kFailHr);
    child.Fail("kernel32.dll", "CreateNamedPipeW", kInvalidHandle);
    DWORD dwExit = 0;
    ASSERT_EQ(run.Run(child, &dwExit), S_OK);
    EXPECT_EQ(dwExit, 3u);
    EXPECT_EQ(child.Calls("CoInitializeEx"), 1u);
    EXPECT_EQ(child.Calls("CreateNamedPipeW"), 1u);

    // A second run of the same injector starts afresh.
    ASSERT_EQ(run.Run(child, &dwExit), S_OK);
    EXPECT_EQ(dwExit, 3u);
    EXPECT_EQ(child.Calls("CoInitializeEx"), 1u);
}

TEST(KitChildFaultsTest, AnObservedCallStopsTheChildThenRunsTheRealFunction)
{
    CKitRun run;
    CFaultyChild child;
    int cSeen = 0;
    bool fMarkerThen = false;
    child.Observe("OLE32.DLL", "CoInitializeEx", [&] {
        ++cSeen;
        fMarkerThen = FileExists(run.strMarker); // deleted right after the call
    });
    DWORD dwExit = 0;
    ASSERT_EQ(run.Run(child, &dwExit), S_OK);
    EXPECT_EQ(cSeen, 1);
    EXPECT_TRUE(fMarkerThen);
    EXPECT_EQ(dwExit, 0u);
    EXPECT_FALSE(FileExists(run.strMarker));
}

TEST(KitChildFaultsTest, AnImportTheChildDoesNotHaveFailsTheRun)
{
    // A redirect that hits nothing must not let a test pass.
    for (const char* pszModule : {"ole32.dll", "nosuch.dll"})
    {
        SCOPED_TRACE(pszModule);
        CKitRun run;
        CFaultyChild child;
        child.Fail(pszModule, "CoNoSuchFunction", kFailHr);
        DWORD dwExit = 0;
        EXPECT_EQ(run.Run(child, &dwExit), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(child.Calls("CoNoSuchFunction"), 0u);
    }
}

TEST(KitChildFaultsTest, ALaterRedirectOfAnImportReplacesTheEarlier)
{
    CKitRun run;
    CFaultyChild child;
    int cSeen = 0;
    child.Observe("ole32.dll", "CoInitializeEx", [&] { ++cSeen; });
    child.Fail("ole32.dll", "CoInitializeEx", kFailHr);
    DWORD dwExit = 0;
    ASSERT_EQ(run.Run(child, &dwExit), S_OK);
    EXPECT_EQ(dwExit, 1u);
    EXPECT_EQ(child.Calls("CoInitializeEx"), 1u);
    EXPECT_EQ(cSeen, 0);
}
