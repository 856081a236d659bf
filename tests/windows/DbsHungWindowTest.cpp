// The trace sink against a viewer the system counts as hung: SMTO_ABORTIFHUNG
// gives up at once there, where a plain bounded send waits out its bound.

#include <gtest/gtest.h>

#include "Dbs.h"
#include "HungViewer.h"
#include "Platform.h"

namespace
{
// Windows counts a window hung when its thread has not asked for messages
// for 5 s; this only catches a system that never does.
constexpr ULONGLONG kHungTimeoutMs = 30000;

bool AwaitHung(HWND hWnd)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kHungTimeoutMs;
    while (!::IsHungAppWindow(hWnd))
    {
        if (::GetTickCount64() >= ullEnd)
            return false;
        ::Sleep(250);
    }
    return true;
}
} // namespace

TEST(DbsHungWindowTest, SinkGivesUpAtOnceOnAViewerTheSystemCountsAsHung)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine never counts a window as hung (IsHungAppWindow)";
    CHungViewer hung;
    ASSERT_NE(hung.Window(), nullptr);
    // A message waiting in its queue, so that the thread is seen not to take it.
    ASSERT_TRUE(::PostMessageW(hung.Window(), WM_NULL, 0, 0));
    ASSERT_TRUE(AwaitHung(hung.Window())) << "the system never counted the viewer as hung";

    CDbs dbs(L"DbsHungWindowTest");
    const ULONGLONG ullStart = ::GetTickCount64();
    dbs.Output(L"a line for a hung viewer");
    const ULONGLONG ullTaken = ::GetTickCount64() - ullStart;
    // Not a speed figure: without the flag the first send alone waits the
    // whole bound before it fails, so reaching it means the flag is missing.
    EXPECT_LT(ullTaken, CDbs::kViewerTimeoutMs) << "the sink waited for a viewer the system counts as hung";
}
