// The viewer's foreground rule: a second start brings the running viewer to
// the foreground (it allows that process to take it, and asks it to), even
// though the running viewer is not the foreground process itself.

#include <gtest/gtest.h>

#include "DbsViewPaths.h"
#include "Platform.h"
#include "ViewerProcess.h"

namespace
{
// Catches a viewer that never comes forward; it does within milliseconds.
constexpr ULONGLONG kForegroundTimeoutMs = 10000;

//! A plain top-level window of the test's own, to hold the foreground.
class CForegroundHolder
{
public:
    CForegroundHolder()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"foreground holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   200, 100, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CForegroundHolder()
    {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
    }
    CForegroundHolder(const CForegroundHolder&) = delete;
    CForegroundHolder& operator=(const CForegroundHolder&) = delete;
    HWND Window() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
}

// cppcheck-suppress constParameter ; a window handle, not a pointer to data of ours
bool AwaitForeground(HWND hWnd)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kForegroundTimeoutMs;
    while (::GetForegroundWindow() != hWnd)
    {
        if (::GetTickCount64() >= ullEnd)
            return false;
        Pump();
        ::Sleep(50);
    }
    return true;
}
} // namespace

TEST(DbsviewForegroundTest, SecondStartBringsTheRunningViewerToTheForeground)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine does not apply the foreground rules (any process may take it)";
    CViewerProcess first;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.AwaitWindow());

    CForegroundHolder holder;
    ASSERT_NE(holder.Window(), nullptr);
    ::SetForegroundWindow(holder.Window()); // refused unless this process may; checked next
    if (!AwaitForeground(holder.Window()))
        GTEST_SKIP() << "this process may not take the foreground here (not started from the interactive "
                        "foreground, or no interactive desktop)";

    CViewerProcess second;
    ASSERT_TRUE(second.Start());
    EXPECT_NE(second.Child().Wait(kViewerTimeoutMs), kNoExit) << "the second start did not end";
    EXPECT_TRUE(AwaitForeground(first.Window())) << "the running viewer did not come to the foreground";
}
