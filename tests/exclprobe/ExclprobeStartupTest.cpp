// The query server's start-up failures, seen from outside: the program runs as
// it ships, started as the host starts it, with COM start-up or the pipe's
// creation made to fail by redirecting its imports (CFaultyChild).

#include <gtest/gtest.h>

#include "ChildFaults.h"
#include "ProbeRun.h"
#include "RawQueryPipe.h"
#include "TestPaths.h"

namespace
{
constexpr DWORD kTimeoutMs = 30000; // a hang, not a slow run, exceeds it
constexpr ULONG64 kInvalidHandle = ~0ull;

DWORD RunFaulty(CFaultyChild& child)
{
    DWORD dwExit = kNoExit;
    EXPECT_EQ(child.Run(kExclprobePath, L"exclprobe.exe", std::wstring(), kTimeoutMs, &dwExit), S_OK);
    return dwExit;
}

void ObserveStartup(CFaultyChild& child)
{
    child.Observe("kernel32.dll", "CreateNamedPipeW", [] {});
    child.Observe("ole32.dll", "CoCreateInstance", [] {});
    child.Observe("ole32.dll", "CoUninitialize", [] {});
}
} // namespace

TEST(ExclprobeStartupTest, WithoutComTheRunFailsBeforeAnyPipeExists)
{
    for (const HRESULT hr : {E_FAIL, E_OUTOFMEMORY, RPC_E_CHANGED_MODE})
    {
        SCOPED_TRACE(testing::Message() << "CoInitializeEx gives 0x" << std::hex << static_cast<ULONG>(hr));
        CProbeRun run;
        CFaultyChild child;
        ObserveStartup(child);
        child.Fail("ole32.dll", "CoInitializeEx", static_cast<ULONG>(hr));

        EXPECT_EQ(RunFaulty(child), 1u);
        EXPECT_EQ(child.Calls("CoInitializeEx"), 1u);
        EXPECT_EQ(child.Calls("CreateNamedPipeW"), 0u);
        EXPECT_EQ(child.Calls("CoCreateInstance"), 0u);
        EXPECT_EQ(child.Calls("CoUninitialize"), 0u); // only what was initialised is uninitialised
        EXPECT_FALSE(PipeExists());
        EXPECT_TRUE(run.Log().empty());
    }
}

TEST(ExclprobeStartupTest, APipeThatCannotBeCreatedFailsTheRunAfterItsCleanUp)
{
    CProbeRun run;
    CFaultyChild child;
    ObserveStartup(child);
    child.Fail("kernel32.dll", "CreateNamedPipeW", kInvalidHandle);

    EXPECT_EQ(RunFaulty(child), 1u);
    EXPECT_EQ(child.Calls("CreateNamedPipeW"), 1u);
    EXPECT_EQ(child.Calls("CoUninitialize"), 1u);
    EXPECT_FALSE(PipeExists());
}
