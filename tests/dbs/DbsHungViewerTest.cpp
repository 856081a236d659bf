// A "Dbs" window whose thread has stopped serving its messages: the built
// programs must still end in time, and a line the viewer did not take goes
// to the debugger output instead.

#include "ChildProcess.h"
#include "DbsTestSupport.h"
#include "ExclsetRun.h"
#include "HungViewer.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
// Catches a hang only: a run that ends at all ends far inside this.
constexpr DWORD kEndTimeoutMs = 30000;
const wchar_t kPipeName[] = L"\\\\.\\pipe\\qvrfirewallPipe";

class DbsHungViewer : public DbsFixture
{
};

TEST_F(DbsHungViewer, SetToolEndsAndItsLineGoesToTheDebuggerOutput)
{
    CHungViewer hung;
    ASSERT_NE(hung.Window(), nullptr);

    CExclsetRun run;
    Standin::CState state;
    state.lMask = 4;
    Standin::CFault fault;
    fault.call = Standin::ECall::Put;
    fault.lProfile = 4;
    fault.hr = E_OUTOFMEMORY;
    state.faults.push_back(fault);
    run.SetState(state);
    ASSERT_TRUE(run.WriteNameFile("N"));

    ASSERT_TRUE(run.Start(L"0"));
    ASSERT_EQ(run.Child().Wait(kEndTimeoutMs), 1u) << "the set tool is held by the viewer";

    std::vector<std::string> texts;
    ASSERT_TRUE(m_listener.TakeOf(run.Child().Id(), &texts));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(kStampChars), "  CFirewall::InterfaceFirewallTurn failed error=8007000e");
}

//! Connects as the host would and goes away at once, which ends the run.
::testing::AssertionResult VisitPipe(const CChildProcess& child)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kEndTimeoutMs;
    while (::GetTickCount64() < ullEnd)
    {
        CUniqueFileHandle hPipe(::CreateFileW(kPipeName, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        if (hPipe)
            return ::testing::AssertionSuccess();
        if (::WaitForSingleObject(child.Handle(), 50) == WAIT_OBJECT_0)
        {
            DWORD dwExit = kNoExit;
            ::GetExitCodeProcess(child.Handle(), &dwExit);
            return ::testing::AssertionFailure() << "the server ended with status " << dwExit
                                                 << " before its pipe opened";
        }
    }
    return ::testing::AssertionFailure() << "no pipe within the bound, last error " << ::GetLastError();
}

TEST_F(DbsHungViewer, QueryServerEndsAfterItsClientAndTheNextStartServes)
{
    if (!FileExists(kExclprobePath))
    {
        GTEST_SKIP() << "exclprobe is not built";
    }
    CHungViewer hung;
    ASSERT_NE(hung.Window(), nullptr);

    CScratchDir scratch;
    const std::wstring strImage = scratch.File(L"exclprobe.exe");
    ASSERT_TRUE(CopyProgram(kExclprobePath, strImage));
    const CScopedEnvironment state(L"EXCLFW_STANDIN_STATE", scratch.File(L"firewall.state").c_str());

    // Both runs live to the end of the test: a first run held at its exit
    // keeps the single-instance mutex, and the second then finds no work.
    CChildProcess runs[2];
    for (CChildProcess& child : runs)
    {
        const int iRun = static_cast<int>(&child - runs) + 1;
        ASSERT_TRUE(child.Start(strImage, L"exclprobe.exe", scratch.Path())) << ::GetLastError();
        ASSERT_TRUE(VisitPipe(child)) << "run " << iRun;
        EXPECT_EQ(child.Wait(kEndTimeoutMs), 0u) << "run " << iRun << " outlived its client";
    }
}
} // namespace
