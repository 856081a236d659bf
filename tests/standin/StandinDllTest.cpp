// The stand-in DLL as COM loads it: into a process, and out again when the
// process frees unused libraries.

#include <gtest/gtest.h>

#include "HeapUse.h"
#include "TestPaths.h"

// Every round gives back what it took (a statically linked C++ run time
// keeps a pool for exceptions of its own, some 74 KB, on each load).
TEST(StandinDllTest, LoadingAndFreeingItKeepsNoHeap)
{
    constexpr unsigned kRounds = 1000;
    const LONGLONG llKept = HeapBytesKeptByLoading(kStandinDllPath, kRounds);
    EXPECT_LT(llKept, 64 * 1024) << "kept after " << kRounds << " rounds";
}
