// Tests that never run in the suite (disabled), for the bundle runner's own
// tests (tests/bundle/BundleRunnerTest.cpp), which ask for them by name: one
// fails, one waits until it is ended, one skips with a reason of two lines.

#include <gtest/gtest.h>

#include "UniqueHandle.h"

TEST(KitRunnerSelfTest, DISABLED_FailsOnPurpose)
{
    ADD_FAILURE() << "failed on purpose for the runner's test";
}

TEST(KitRunnerSelfTest, DISABLED_WaitsUntilEnded)
{
    // The runner's test sets the event when it is done with this run; the
    // bound only ends a run whose test went away.
    CUniqueHandle hEnd(::CreateEventW(nullptr, TRUE, FALSE, L"Local\\exclfw-runner-selftest-end"));
    ASSERT_TRUE(hEnd.IsValid());
    CUniqueHandle hWaiting(::CreateEventW(nullptr, TRUE, FALSE, L"Local\\exclfw-runner-selftest-waiting"));
    ASSERT_TRUE(hWaiting.IsValid());
    ASSERT_TRUE(::SetEvent(hWaiting.Get()));
    EXPECT_EQ(::WaitForSingleObject(hEnd.Get(), 120000), WAIT_OBJECT_0);
}

TEST(KitRunnerSelfTest, DISABLED_SkipsOnPurpose)
{
    GTEST_SKIP() << "skipped on purpose\nfor the runner's test";
}
