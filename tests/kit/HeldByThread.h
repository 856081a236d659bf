#pragma once
// Something another party holds, as a test needs it held: taken on a thread
// of its own and kept there until Release (or the holder's end), then let go
// by that thread, so that it is released, never abandoned.

#include <windows.h>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "UniqueHandle.h"

class CHeldByThread
{
public:
    //! hold runs on the thread: it takes what is held, calls its argument,
    //! which returns once Release is called, and lets go as it returns.
    explicit CHeldByThread(std::function<void(const std::function<void()>& waitForRelease)> hold)
        : m_hRelease(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_hTaken(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this, hold] {
            hold([this] {
                ::SetEvent(m_hTaken.Get());
                ::WaitForSingleObject(m_hRelease.Get(), kHoldBoundMs);
            });
            // A hold that never reached its wait must not stall the constructor.
            ::SetEvent(m_hTaken.Get());
        });
        EXPECT_EQ(::WaitForSingleObject(m_hTaken.Get(), kTakeBoundMs), WAIT_OBJECT_0);
    }
    ~CHeldByThread() { Release(); }
    CHeldByThread(const CHeldByThread&) = delete;
    CHeldByThread& operator=(const CHeldByThread&) = delete;

    void Release()
    {
        ::SetEvent(m_hRelease.Get());
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static constexpr DWORD kTakeBoundMs = 10000;
    // Bounded: every test releases far sooner.
    static constexpr DWORD kHoldBoundMs = 120000;

    CUniqueHandle m_hRelease;
    CUniqueHandle m_hTaken;
    std::thread m_thread;
};
