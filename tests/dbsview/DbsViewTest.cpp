// dbsview as the trace sink's peer: started as a real process, fed by the
// built set tool and by the sink itself, read back through its list box.

#include <gtest/gtest.h>

#include "Dbs.h"
#include "DbsViewProtocol.h"
#include "ExclsetRun.h"
#include "Scratch.h"
#include "ViewerProcess.h"

namespace
{
const std::wstring kRefusedWrite = L"  CFirewall::InterfaceFirewallTurn failed error=8007000e";
constexpr size_t kStampChars = 14;

bool IsTopmost(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

//! Polls until fnDone() holds; the viewer does posted commands in its own time.
template <typename TFn> bool AwaitCondition(TFn fnDone)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kViewerTimeoutMs;
    while (!fnDone())
    {
        if (::GetTickCount64() >= ullEnd)
            return false;
        ::Sleep(20);
    }
    return true;
}

class DbsviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CountViewerWindows(), 0u) << "a foreign trace viewer is open";
    }
};

TEST_F(DbsviewTest, ShowsTheSetToolsLineSelectedAndLogsIt)
{
    CScratchDir scratch;
    const std::wstring strLog = scratch.File(L"trace log.txt");
    // Appended to, not replaced.
    ASSERT_TRUE(WriteBytes(strLog, "older\r\n"));
    CViewerProcess viewer;
    ASSERT_TRUE(viewer.Start(L"--log \"" + strLog + L"\""));
    ASSERT_TRUE(viewer.AwaitWindow());
    EXPECT_TRUE(IsTopmost(viewer.Window()));

    CExclsetRun run;
    Standin::CState state;
    state.lMask = 4;
    state.faults.push_back({Standin::ECall::Put, 4, E_OUTOFMEMORY, 0, 0});
    run.SetState(state);
    ASSERT_EQ(run.Set(L"N", false), 1u);

    const std::vector<std::wstring> lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(kStampChars), kRefusedWrite);
    EXPECT_EQ(viewer.Send(LB_GETCURSEL), 0);
    EXPECT_EQ(viewer.Send(LB_GETSELCOUNT), 1);

    std::string strLogged;
    ASSERT_TRUE(ReadBytes(strLog, &strLogged));
    const std::string strLine(lines[0].begin(), lines[0].end()); // ASCII
    EXPECT_EQ(strLogged, "older\r\n" + strLine + "\r\n");

    // The set tool's exit asked the viewer to leave the topmost band.
    EXPECT_TRUE(AwaitCondition([&] { return !IsTopmost(viewer.Window()); }));
}

TEST_F(DbsviewTest, EachSinkLineIsTheOneSelectedAndLoggedAsUtf8)
{
    CScratchDir scratch;
    const std::wstring strLog = scratch.File(L"log.txt");
    CViewerProcess viewer;
    ASSERT_TRUE(viewer.Start(L"--log " + strLog));
    ASSERT_TRUE(viewer.AwaitWindow());

    CDbs sink(L"");
    // Several selected lines first: the sink's line replaces the selection.
    sink.Trace(L"first");
    ASSERT_EQ(viewer.Send(LB_SETSEL, TRUE, -1), 0);
    sink.Trace(L"Netz \u00e4\u00df \u4e2d");
    // Another program's line cannot make two lines of the log.
    sink.Trace(L"two\r\nlines");

    const std::vector<std::wstring> lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(viewer.Send(LB_GETCURSEL), 2);
    EXPECT_EQ(viewer.Send(LB_GETSELCOUNT), 1);
    EXPECT_EQ(viewer.Send(LB_GETSEL, 2), 1);

    std::string strLogged;
    ASSERT_TRUE(ReadBytes(strLog, &strLogged));
    const std::string strStamp0(lines[0].begin(), lines[0].begin() + kStampChars);
    const std::string strStamp1(lines[1].begin(), lines[1].begin() + kStampChars);
    const std::string strStamp2(lines[2].begin(), lines[2].begin() + kStampChars);
    EXPECT_EQ(strLogged, strStamp0 + "  first\r\n" + strStamp1 + "  Netz \xc3\xa4\xc3\x9f \xe4\xb8\xad\r\n" +
                             strStamp2 + "  two  lines\r\n");
}

TEST_F(DbsviewTest, CopiesSelectedLinesSavesAllAndClears)
{
    CScratchDir scratch;
    const std::wstring strSaved = scratch.File(L"saved.txt");
    CViewerProcess viewer;
    ASSERT_TRUE(viewer.Start(L"--save-to " + strSaved));
    ASSERT_TRUE(viewer.AwaitWindow());
    for (const wchar_t* pszLine : {L"zero", L"one", L"two"})
        ASSERT_GE(viewer.Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszLine)), 0);
    ASSERT_EQ(viewer.Send(LB_SETSEL, FALSE, -1), 0);
    ASSERT_EQ(viewer.Send(LB_SETSEL, TRUE, 0), 0);
    ASSERT_EQ(viewer.Send(LB_SETSEL, TRUE, 2), 0);

    ::PostMessageW(viewer.Window(), WM_COMMAND, DbsView::kCmdCopy, 0);
    std::wstring strClip;
    EXPECT_TRUE(AwaitCondition([&] {
        if (!::OpenClipboard(nullptr))
            return false;
        if (HANDLE hText = ::GetClipboardData(CF_UNICODETEXT))
        {
            if (const auto* pszText = static_cast<const wchar_t*>(::GlobalLock(hText)))
            {
                strClip = pszText;
                ::GlobalUnlock(hText);
            }
        }
        ::CloseClipboard();
        return strClip == L"zero\r\ntwo";
    })) << "clipboard holds: " << std::string(strClip.begin(), strClip.end());

    ::PostMessageW(viewer.Window(), WM_COMMAND, DbsView::kCmdSave, 0);
    std::string strFile;
    EXPECT_TRUE(AwaitCondition([&] { return ReadBytes(strSaved, &strFile) && strFile == "zero\r\none\r\ntwo\r\n"; }))
        << strFile;

    ::PostMessageW(viewer.Window(), WM_COMMAND, DbsView::kCmdClear, 0);
    EXPECT_TRUE(AwaitCondition([&] { return viewer.Send(LB_GETCOUNT) == 0; }));
}

// One viewer per session: a second start, afterwards or at the same moment,
// leaves one window and ends itself.

struct CInstanceCase
{
    const char* pszName;
    bool fSimultaneous;
};

const CInstanceCase kInstanceCases[] = {
    {"SecondStartLater", false},
    {"TwoStartsAtOnce", true},
};

void PrintTo(const CInstanceCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class DbsviewInstanceTest : public DbsviewTest, public ::testing::WithParamInterface<CInstanceCase>
{
};

TEST_P(DbsviewInstanceTest, OneWindowAndTheOtherStartEnds)
{
    CViewerProcess viewers[2];
    ASSERT_TRUE(viewers[0].Start());
    if (!GetParam().fSimultaneous)
    {
        ASSERT_TRUE(viewers[0].AwaitWindow());
    }
    ASSERT_TRUE(viewers[1].Start());

    // Whichever lost the race ends, with 0, and the other shows its window.
    const HANDLE handles[] = {viewers[0].Child().Handle(), viewers[1].Child().Handle()};
    const DWORD dwWait = ::WaitForMultipleObjects(2, handles, FALSE, kViewerTimeoutMs);
    ASSERT_LT(dwWait, WAIT_OBJECT_0 + 2) << "neither start ended";
    const size_t iEnded = dwWait - WAIT_OBJECT_0;
    if (!GetParam().fSimultaneous)
    {
        EXPECT_EQ(iEnded, 1u);
    }
    EXPECT_EQ(viewers[iEnded].Child().Wait(0), 0u);
    CViewerProcess& running = viewers[1 - iEnded];
    ASSERT_TRUE(running.AwaitWindow());
    EXPECT_EQ(running.Child().Wait(0), kNoExit);
    EXPECT_EQ(CountViewerWindows(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Dbsview, DbsviewInstanceTest, ::testing::ValuesIn(kInstanceCases));
} // namespace
