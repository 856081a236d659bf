#include "HungViewer.h"

#include <gtest/gtest.h>

#include "TraceViewer.h"

CHungViewer::CHungViewer()
    : m_hReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hRelease(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!m_hReady || !m_hRelease)
    {
        ADD_FAILURE() << "CreateEventW failed, error " << ::GetLastError();
        return;
    }
    m_thread = std::thread([this] { Run(); });
    // The thread's window (or its failure) is there once this is set.
    EXPECT_EQ(::WaitForSingleObject(m_hReady.Get(), 30000), WAIT_OBJECT_0);
}

CHungViewer::~CHungViewer()
{
    if (m_thread.joinable())
    {
        ::SetEvent(m_hRelease.Get());
        m_thread.join();
    }
}

void CHungViewer::Run()
{
    CTraceViewer viewer(true, WS_EX_TOPMOST);
    m_hWnd = viewer.Window();
    ::SetEvent(m_hReady.Get());
    // Not a message wait: sent messages to the window stay unanswered.
    ::WaitForSingleObject(m_hRelease.Get(), INFINITE);
    // What callers left behind (their sends, a z-order change) is served
    // before the window goes, so that nothing of it is left in the queue.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
}
