// The one line the set tool ever writes: a refused list write, in a viewer
// that was there when the run started.

#include <gtest/gtest.h>

#include "Contract.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "TraceViewer.h"

namespace
{
bool EndsWith(const std::wstring& str, const std::wstring& strSuffix)
{
    return str.size() >= strSuffix.size() &&
           str.compare(str.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
}

TEST(ExclsetTraceTest, ARefusedWriteIsTracedToTheViewer)
{
    CTraceViewer viewer;
    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY));
    run.SetState(state);

    // This thread owns the viewer: it serves the window while the set runs.
    ASSERT_TRUE(run.StartSet(L"N", false));
    ASSERT_TRUE(CTraceViewer::PumpUntil(run.SetThread(), 60000));
    EXPECT_EQ(run.FinishSet(), 1u);

    const std::vector<std::wstring> lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 1u) << "one refused write, one line; the private write succeeded";
    // "dd/mm hh:mm:ss", the empty tag between two blanks, then the message.
    EXPECT_EQ(lines[0].size(), 14u + 2u + 46u + 8u);
    EXPECT_TRUE(EndsWith(lines[0], L"  CFirewall::InterfaceFirewallTurn failed error=8007000e"));
    EXPECT_EQ(viewer.Selected(), 0);
}

TEST(ExclsetTraceTest, ASuccessfulRunWritesNoLine)
{
    CTraceViewer viewer;
    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kAllProfiles;
    run.SetState(state);
    ASSERT_TRUE(run.StartSet(L"N", false));
    ASSERT_TRUE(CTraceViewer::PumpUntil(run.SetThread(), 60000));
    EXPECT_EQ(run.FinishSet(), 0u);
    EXPECT_TRUE(viewer.Lines().empty());
}
} // namespace
