// The set tool's start-up, seen from outside: COM that cannot be started, a
// program path too long for its buffer, and the order of the name file and
// the policy object. The program runs as it ships; platform calls are made
// to fail, or watched, by redirecting its imports (CFaultyChild).

#include <gtest/gtest.h>

#include <string>

#include "ChildFaults.h"
#include "ExclsetRun.h"
#include "Scratch.h"

namespace
{
constexpr long kPublic = 4;
constexpr DWORD kTimeoutMs = 60000;

Standin::CState PublicOnly()
{
    Standin::CState state;
    state.lMask = kPublic;
    return state;
}

DWORD RunFaulty(CExclsetRun& run, CFaultyChild& child, const std::wstring& strCommandLine)
{
    DWORD dwExit = kNoExit;
    EXPECT_EQ(child.Run(run.ProgramPath(), strCommandLine, run.StartDir(), kTimeoutMs, &dwExit), S_OK);
    return dwExit;
}
} // namespace

TEST(ExclsetStartupTest, WithoutComTheRunFailsAndTouchesNothing)
{
    for (const HRESULT hr : {E_FAIL, E_OUTOFMEMORY, RPC_E_CHANGED_MODE})
    {
        SCOPED_TRACE(testing::Message() << "CoInitializeEx gives 0x" << std::hex << static_cast<ULONG>(hr));
        CExclsetRun run;
        run.SetState(PublicOnly());
        ASSERT_TRUE(run.WriteNameFile("N"));
        CFaultyChild child;
        child.Fail("ole32.dll", "CoInitializeEx", static_cast<ULONG>(hr));
        child.Observe("ole32.dll", "CoUninitialize", [] {});
        child.Observe("ole32.dll", "CoCreateInstance", [] {});

        EXPECT_EQ(RunFaulty(run, child, L"0"), 1u);
        EXPECT_EQ(child.Calls("CoInitializeEx"), 1u);
        EXPECT_EQ(child.Calls("CoCreateInstance"), 0u);
        EXPECT_EQ(child.Calls("CoUninitialize"), 0u); // only what was initialised is uninitialised
        std::string strLeft;
        EXPECT_TRUE(ReadBytes(run.NameFilePath(), &strLeft));
        EXPECT_EQ(strLeft, "N");
        EXPECT_TRUE(run.Log().empty());
    }
}

TEST(ExclsetStartupTest, TheNameFileIsGoneBeforeThePolicyObjectIsCreated)
{
    CExclsetRun run;
    run.SetState(PublicOnly());
    ASSERT_TRUE(run.WriteNameFile("N"));
    CFaultyChild child;
    bool fNameFileAtComStart = false;
    bool fNameFileAtCreation = true;
    child.Observe("ole32.dll", "CoInitializeEx", [&] { fNameFileAtComStart = FileExists(run.NameFilePath()); });
    child.Observe("ole32.dll", "CoCreateInstance", [&] { fNameFileAtCreation = FileExists(run.NameFilePath()); });

    EXPECT_EQ(RunFaulty(run, child, L"0"), 0u);
    EXPECT_EQ(child.Calls("CoCreateInstance"), 1u);
    EXPECT_TRUE(fNameFileAtComStart);
    EXPECT_FALSE(fNameFileAtCreation);
    // Watching changed nothing: the name read was the name turned.
    EXPECT_EQ(Standin::Render(run.State().ListOf(kPublic)), Standin::Render(Names({L"N"})));
}

TEST(ExclsetStartupTest, AProgramPathTooLongForTheBufferTouchesNothing)
{
    // A long file name in a short folder: the name file's own path would fit,
    // only the module path does not (255 and more; Wine starts up to 259).
    struct CCase
    {
        size_t cchModule;
        DWORD dwExit;
        bool fConsumed;
    };
    for (const CCase& c : {CCase{254, 0, true}, CCase{255, 1, false}, CCase{257, 1, false}, CCase{259, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << "program path of " << c.cchModule << " characters");
        size_t cchFolder = 0;
        {
            CScratchDir probe; // same folder name length as the run's own
            cchFolder = probe.Path().size() + 1;
        }
        ASSERT_LT(cchFolder + 17, 255u);
        ASSERT_GT(c.cchModule, cchFolder + 4);
        const std::wstring strName = std::wstring(c.cchModule - cchFolder - 4, L'x') + L".exe";
        CExclsetRun run(std::wstring(), strName);
        ASSERT_EQ(run.ProgramPath().size(), c.cchModule);
        run.SetState(PublicOnly());
        // Raw: the host library removes a name file left behind, which is what this looks for.
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(L"0"), c.dwExit);
        EXPECT_EQ(!FileExists(run.NameFilePath()), c.fConsumed);
        if (c.fConsumed)
        {
            EXPECT_EQ(Standin::Render(run.State().ListOf(kPublic)), Standin::Render(Names({L"N"})));
        }
        else
        {
            EXPECT_TRUE(run.Log().empty());
        }
    }
}
