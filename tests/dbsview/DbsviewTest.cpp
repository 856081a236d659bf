// dbsview as the trace sink's peer: started as a real process, fed by the
// built set tool and by the sink itself, read back through its list box.

#include <gtest/gtest.h>

#include <optional>

#include "Contract.h"
#include "Dbs.h"
#include "DbsViewProtocol.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "Scratch.h"
#include "TraceViewer.h"
#include "UniqueHandle.h"
#include "ViewerProcess.h"

namespace
{
const std::wstring kRefusedWrite = L"  CFirewall::InterfaceFirewallTurn failed error=8007000e";
constexpr size_t kStampChars = 14;

bool IsTopmost(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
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
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY));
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
    // Another program's line cannot make two lines of the log, nor drive a
    // terminal that shows it.
    sink.Trace(L"two\r\nlines\x1b[2J\x01\t");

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
                             strStamp2 + "  two\\r\\nlines\\x1B[2J\\x01\\t\r\n");
}

TEST_F(DbsviewTest, CopiesSelectedLinesSavesAllAndClears)
{
    CScratchDir scratch;
    const std::wstring strSaved = scratch.File(L"saved.txt");
    CViewerProcess viewer;
    ASSERT_TRUE(viewer.Start(L"--save-to " + strSaved));
    ASSERT_TRUE(viewer.AwaitWindow());
    // The clipboard and the file get the controls inside a line as the log
    // does: visible, so that no line pasted or saved becomes two.
    for (const wchar_t* pszLine : {L"zero", L"one", L"two\r\nforged\x1b"})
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
        return strClip == L"zero\r\ntwo\\r\\nforged\\x1B";
    })) << "clipboard holds: " << std::string(strClip.begin(), strClip.end());

    ::PostMessageW(viewer.Window(), WM_COMMAND, DbsView::kCmdSave, 0);
    std::string strFile;
    EXPECT_TRUE(AwaitCondition([&] { return ReadBytes(strSaved, &strFile) && strFile == "zero\r\none\r\ntwo\\r\\nforged\\x1B\r\n"; }))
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

std::string Narrow(const std::wstring& str)
{
    return std::string(str.begin(), str.end()); // the paths and words of these tests are ASCII
}

// A start that fails, and one that finds another start holding the instance,
// say so where their starter reads (here: the captured standard handles) and
// exit with a status of their own. {dir} stands for the test's folder.

struct CCommandLineCase
{
    const char* pszName;
    const wchar_t* pszArguments;
    DWORD dwExit;
    const char* pszSaid; // found in the output, {dir} replaced
    const char* pszThen; // found after it
};

const CCommandLineCase kCommandLineCases[] = {
    {"Help", L"--help", DbsView::kExitOk, "usage: dbsview [--log FILE]", "--debug-output"},
    {"UnknownOption", L"--logs x", DbsView::kExitUsage, "unknown argument: --logs", "usage: dbsview"},
    {"LogWithoutFile", L"--log", DbsView::kExitUsage, "--log needs a file name", "usage: dbsview"},
    // The path, then the platform's sentence for error 3 (the folder is missing):
    // the number comes in brackets only after a sentence.
    {"LogThatCannotBeOpened", L"--log {dir}\\missing\\log.txt", DbsView::kExitFailed,
     "\"{dir}\\missing\\log.txt\": ", " (error 3)"},
};

void PrintTo(const CCommandLineCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

std::string Replace(std::string str, const std::string& strWhat, const std::string& strWith)
{
    for (size_t i = str.find(strWhat); i != std::string::npos; i = str.find(strWhat, i + strWith.size()))
        str.replace(i, strWhat.size(), strWith);
    return str;
}

class DbsviewCommandLineTest : public DbsviewTest, public ::testing::WithParamInterface<CCommandLineCase>
{
};

TEST_P(DbsviewCommandLineTest, SaysWhatItDidWhereItWasStartedAndExitsWithItsStatus)
{
    CScratchDir scratch;
    const std::string strDir = Narrow(scratch.Path());
    std::wstring strArgs = GetParam().pszArguments;
    for (size_t i = strArgs.find(L"{dir}"); i != std::wstring::npos; i = strArgs.find(L"{dir}"))
        strArgs.replace(i, wcslen(L"{dir}"), scratch.Path());
    std::string strOutput;
    EXPECT_EQ(RunCapturedViewer(strArgs, scratch.File(L"output.txt"), &strOutput), GetParam().dwExit)
        << "said: " << strOutput;
    const size_t iSaid = strOutput.find(Replace(GetParam().pszSaid, "{dir}", strDir));
    ASSERT_NE(iSaid, std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find(GetParam().pszThen, iSaid), std::string::npos) << strOutput;
    EXPECT_EQ(CountViewerWindows(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dbsview, DbsviewCommandLineTest, ::testing::ValuesIn(kCommandLineCases));

TEST_F(DbsviewTest, AStartWhoseLogFailsLeavesTheInstanceToTheNextStart)
{
    CScratchDir scratch;
    // Not captured: it says why where it can, a message box at worst, and
    // that must not keep the instance from the next start.
    CViewerProcess failed;
    ASSERT_TRUE(failed.Start(L"--log \"" + scratch.File(L"missing\\log.txt") + L"\""));
    CViewerProcess next;
    ASSERT_TRUE(next.Start());
    EXPECT_TRUE(next.AwaitWindow()) << "exit " << next.Child().Wait(0);
}

// A failed start with no console to write to says why in a message box, which
// waits for a person: the instance is another start's meanwhile, at once (a
// start that kept it would leave the next one to wait out its whole bound and
// fail).
TEST_F(DbsviewTest, AFailedStartShowingItsMessageLeavesTheInstanceToTheNextStart)
{
    CScratchDir scratch;
    CConsolelessViewer failed;
    ASSERT_TRUE(failed.Start(L"--log \"" + scratch.File(L"missing\\log.txt") + L"\""));
    ASSERT_NE(failed.AwaitMessageBox(), nullptr) << "no message box; exit " << failed.Wait(0);
    CViewerProcess next;
    ASSERT_TRUE(next.Start());
    EXPECT_TRUE(next.AwaitWindow()) << "exit " << next.Child().Wait(0);
    EXPECT_EQ(failed.Wait(0), kNoExit) << "the failed start's message box did not wait";
}

// A viewer ended by its process (as scripts/demo ends it) leaves the instance
// mutex abandoned: no viewer runs, and the next start is the viewer. The
// mutex outlives its holder only while another handle is open (a start
// waiting for it, here the test's).
TEST_F(DbsviewTest, AViewerEndedByItsProcessLeavesTheInstanceToTheNextStart)
{
    CViewerProcess ended;
    ASSERT_TRUE(ended.Start());
    ASSERT_TRUE(ended.AwaitWindow());
    const CUniqueHandle hInstance(::OpenMutexW(SYNCHRONIZE, FALSE, DbsView::kInstanceMutex));
    ASSERT_TRUE(hInstance) << ::GetLastError();
    ended.Child().Kill();
    CViewerProcess next;
    ASSERT_TRUE(next.Start());
    EXPECT_TRUE(next.AwaitWindow()) << "exit " << next.Child().Wait(0);
    EXPECT_EQ(CountViewerWindows(), 1u);
}

// Another start holds the instance (here: the test) but no viewer of ours
// answers: with no window at all, or with a window of the class that is not
// ours and does not answer.
class DbsviewNoAnswerTest : public DbsviewTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DbsviewNoAnswerTest, ASecondStartThatFindsNoAnsweringViewerFails)
{
    const CUniqueHandle hInstance(::CreateMutexW(nullptr, TRUE, DbsView::kInstanceMutex));
    ASSERT_TRUE(hInstance) << ::GetLastError();
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a viewer runs";
    std::optional<CTraceViewer> foreign;
    if (GetParam())
        foreign.emplace();

    CScratchDir scratch;
    std::string strOutput;
    EXPECT_EQ(RunCapturedViewer(L"", scratch.File(L"output.txt"), &strOutput), DbsView::kExitNoViewer) << strOutput;
    EXPECT_NE(strOutput.find("no viewer answered"), std::string::npos) << strOutput;
    ::ReleaseMutex(hInstance.Get());
}

INSTANTIATE_TEST_SUITE_P(Dbsview, DbsviewNoAnswerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ForeignWindow" : "NoWindow";
                         });

TEST_F(DbsviewTest, ASecondStartWithItsOwnLogSaysTheRunningViewerKeepsItsLog)
{
    CScratchDir scratch;
    const std::wstring strFirstLog = scratch.File(L"first.txt");
    const std::wstring strSecondLog = scratch.File(L"second.txt");
    CViewerProcess first;
    ASSERT_TRUE(first.Start(L"--log \"" + strFirstLog + L"\""));
    ASSERT_TRUE(first.AwaitWindow());

    std::string strOutput;
    EXPECT_EQ(RunCapturedViewer(L"--log \"" + strSecondLog + L"\"", scratch.File(L"output.txt"), &strOutput),
              DbsView::kExitOk);
    EXPECT_NE(strOutput.find("keeps its own log"), std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find("\"" + Narrow(strSecondLog) + "\" is not written"), std::string::npos) << strOutput;
    EXPECT_FALSE(FileExists(strSecondLog));
    EXPECT_EQ(first.Child().Wait(0), kNoExit);
    EXPECT_EQ(CountViewerWindows(), 1u);
}
} // namespace
