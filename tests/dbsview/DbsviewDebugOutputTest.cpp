// dbsview --debug-output: a line that the set tool's sink could not give to a
// viewer's list box goes to the debugger output, and the viewer shows and logs
// it from there, marked with the sender's process id and image.

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <optional>

#include "Contract.h"
#include "DbsViewProtocol.h"
#include "DebugOutputListener.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "HungViewer.h"
#include "Scratch.h"
#include "StandinLock.h"
#include "UniqueHandle.h"
#include "ViewerProcess.h"

namespace
{
const std::string kRefusedWrite = "  CFirewall::InterfaceFirewallTurn failed error=8007000e";
const char kReading[] = "  [dbsview] showing the debugger output of this session";

//! Whether process dwPid has loaded a module of that file name.
bool HasModule(DWORD dwPid, const wchar_t* pszModule)
{
    CUniqueFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, dwPid));
    if (!hSnapshot)
        return false;
    MODULEENTRY32W me = {};
    me.dwSize = sizeof(me);
    for (BOOL fMore = ::Module32FirstW(hSnapshot.Get(), &me); fMore; fMore = ::Module32NextW(hSnapshot.Get(), &me))
    {
        if (_wcsicmp(me.szModule, pszModule) == 0)
            return true;
    }
    return false;
}

struct CMissedLineCase
{
    const char* pszName;
    bool fHungViewer; // else no viewer at all when the set tool starts
};

const CMissedLineCase kMissedLineCases[] = {
    {"NoViewerAtTheSetToolsStart", false},
    {"HungViewer", true},
};

void PrintTo(const CMissedLineCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class CNoViewerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CountViewerWindows(), 0u) << "a foreign trace viewer is open";
    }
};

class DbsviewDebugOutputTest : public CNoViewerFixture, public ::testing::WithParamInterface<CMissedLineCase>
{
};

TEST_P(DbsviewDebugOutputTest, TheSetToolsLineThatMissedTheListIsShownAndLogged)
{
    std::optional<CHungViewer> hung;
    if (GetParam().fHungViewer)
    {
        hung.emplace();
        ASSERT_NE(hung->Window(), nullptr);
    }
    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY));
    run.SetState(state);
    ASSERT_TRUE(run.WriteNameFile("N"));

    CScratchDir scratch;
    const std::wstring strLog = scratch.File(L"log.txt");
    CViewerProcess viewer;
    {
        // The set tool waits for the stand-in's state while the test holds it:
        // its sink has looked for a viewer (before its entry point ran) and
        // has not written yet when the viewer starts reading.
        const Standin::CStatePath statePath(run.Standin().Path());
        Standin::CStateLock stateLock(statePath);
        ASSERT_HRESULT_SUCCEEDED(stateLock.Acquire());
        ASSERT_TRUE(run.Start(L"0"));
        ASSERT_TRUE(AwaitCondition([&] { return HasModule(run.Child().Id(), L"fwstandin.dll"); }))
            << "the set tool did not reach the stand-in";

        ASSERT_TRUE(viewer.Start(L"--debug-output --log \"" + strLog + L"\""));
        ASSERT_TRUE(viewer.AwaitWindow());
        std::string strLogged;
        ASSERT_TRUE(AwaitCondition([&] {
            return ReadBytes(strLog, &strLogged) && strLogged.find(kReading) != std::string::npos;
        })) << "the viewer does not read the debugger output: " << strLogged;
    }
    ASSERT_EQ(run.Child().Wait(kViewerTimeoutMs), 1u);

    const std::string strMark =
        "  [debug output " + std::to_string(run.Child().Id()) + " exclset.exe] ";
    std::string strLogged;
    EXPECT_TRUE(AwaitCondition([&] {
        return ReadBytes(strLog, &strLogged) && strLogged.find(strMark) != std::string::npos;
    })) << strLogged;
    const size_t iMark = strLogged.find(strMark);
    ASSERT_NE(iMark, std::string::npos);
    // The sink's own line after the mark: its stamp, then the text.
    const size_t iText = iMark + strMark.size();
    constexpr size_t kStampChars = 14;
    EXPECT_EQ(strLogged.substr(iText + kStampChars, kRefusedWrite.size() + 2), kRefusedWrite + "\r\n");
    // The list box holds it as well, as the last line.
    const std::vector<std::wstring> lines = viewer.Lines();
    ASSERT_FALSE(lines.empty());
    const std::wstring& strLast = lines.back();
    EXPECT_NE(std::string(strLast.begin(), strLast.end()).find(strMark), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dbsview, DbsviewDebugOutputTest, ::testing::ValuesIn(kMissedLineCases));

class DbsviewDebugOutputBufferTest : public CNoViewerFixture
{
};

TEST_F(DbsviewDebugOutputBufferTest, SaysWhenAnotherMonitorHoldsTheDebuggerOutputAndTakesItWhenAskedAgain)
{
    CScratchDir scratch;
    const std::wstring strLog = scratch.File(L"log.txt");
    std::optional<CDebugOutputListener> other;
    other.emplace();
    ASSERT_EQ(other->Error(), "");
    CViewerProcess viewer;
    ASSERT_TRUE(viewer.Start(L"--debug-output --log \"" + strLog + L"\""));
    ASSERT_TRUE(viewer.AwaitWindow());
    std::string strLogged;
    EXPECT_TRUE(AwaitCondition([&] {
        return ReadBytes(strLog, &strLogged) &&
               strLogged.find("  [dbsview] the debugger output is not shown: another debugger output monitor of "
                              "this session holds it") != std::string::npos;
    })) << strLogged;

    // Once the other has let go, the menu's toggle takes the buffer.
    other.reset();
    ASSERT_TRUE(::PostMessageW(viewer.Window(), WM_COMMAND, DbsView::kCmdDebugOutput, 0));
    EXPECT_TRUE(AwaitCondition([&] { return ReadBytes(strLog, &strLogged) && strLogged.find(kReading) != std::string::npos; }))
        << strLogged;
    EXPECT_FALSE(CDebugOutputListener().Error().empty()) << "the viewer does not hold the buffer";
}
} // namespace
