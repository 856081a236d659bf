// A "Dbs" window whose thread has stopped serving its messages: the built
// programs must still end in time, and a line the viewer did not take goes
// to the debugger output instead.

#include "ChildProcess.h"
#include "Contract.h"
#include "DbsTestSupport.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "HostSession.h"
#include "HungViewer.h"
#include "ProgramFolder.h"
#include "TestPaths.h"

namespace
{
// Catches a hang only: a run that ends at all ends far inside this.
constexpr DWORD kEndTimeoutMs = 30000;

class DbsHungViewerTest : public CDbsFixture
{
};

TEST_F(DbsHungViewerTest, SetToolEndsAndItsLineGoesToTheDebuggerOutput)
{
    CHungViewer hung;
    ASSERT_NE(hung.Window(), nullptr);

    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY));
    run.SetState(state);
    // Raw start: the child's process id picks its line out of the debugger output.
    ASSERT_TRUE(run.WriteNameFile("N"));
    ASSERT_TRUE(run.Start(L"0"));
    ASSERT_EQ(run.Child().Wait(kEndTimeoutMs), 1u) << "the set tool is held by the viewer";

    std::vector<std::string> texts;
    ASSERT_TRUE(m_listener.TakeOf(run.Child().Id(), &texts));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(kStampChars), "  CFirewall::InterfaceFirewallTurn failed error=8007000e");
}

TEST_F(DbsHungViewerTest, QueryServerEndsAfterItsClientAndTheNextStartServes)
{
    CHungViewer hung;
    ASSERT_NE(hung.Window(), nullptr);

    const CProgramFolder folder;
    const std::wstring strImage = folder.AddProgram(kExclprobePath);

    // Started by the test, not by a session: the test waits for each run's end.
    // Both runs live to the end of the test: a first run held at its exit
    // keeps the single-instance mutex, and the second then finds no work.
    CChildProcess runs[2];
    for (CChildProcess& child : runs)
    {
        const int iRun = static_cast<int>(&child - runs) + 1;
        ASSERT_TRUE(child.Start(strImage, L"exclprobe.exe", folder.Scratch().Path())) << ::GetLastError();
        // A session opened as the host opens it and closed at once, which ends the run.
        CHostSession session;
        ASSERT_TRUE(OpenOnStartedServer(&session, child.Handle(), kEndTimeoutMs)) << "run " << iRun;
        session.Close();
        EXPECT_EQ(child.Wait(kEndTimeoutMs), 0u) << "run " << iRun << " outlived its client";
    }
}
} // namespace
