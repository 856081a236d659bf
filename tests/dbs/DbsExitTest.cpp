// The trace sink at the exit of the built programs: a topmost viewer leaves the
// topmost band, in place and at its size, even though neither program wrote
// to it.

#include "ChildProcess.h"
#include "DbsTestSupport.h"
#include "HostSession.h"
#include "ProgramFolder.h"
#include "TestPaths.h"

namespace
{
struct CProgram
{
    const char* pszName;
    const wchar_t* pszBuiltPath;
    const wchar_t* pszCommandLine;
    //! The query server runs until its one client has come and gone.
    bool fNeedsPipeClient;
};

const CProgram kExclset = {"exclset", kExclsetPath, L"1", false};
const CProgram kExclprobe = {"exclprobe", kExclprobePath, L"exclprobe.exe", true};

struct CExitCase
{
    const char* pszName;
    const CProgram* pProgram;
    //! The sink finds the viewer afresh at exit: a list box does not matter.
    bool fWithList;
};

const CExitCase kExitCases[] = {
    {"ExclsetViewerWithList", &kExclset, true},
    {"ExclsetViewerWithoutList", &kExclset, false},
    {"ExclprobeViewerWithList", &kExclprobe, true},
    {"ExclprobeViewerWithoutList", &kExclprobe, false},
};

void PrintTo(const CExitCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

bool IsTopmost(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

class DbsExitTest : public CDbsFixture, public ::testing::WithParamInterface<CExitCase>
{
};

TEST_P(DbsExitTest, TopmostViewerBecomesNonTopmostInPlace)
{
    const CProgram& program = *GetParam().pProgram;

    const CProgramFolder folder;
    const std::wstring strImage = folder.AddProgram(program.pszBuiltPath);

    m_viewer.emplace(GetParam().fWithList, WS_EX_TOPMOST);
    HWND hViewer = m_viewer->Window();
    ASSERT_NE(hViewer, nullptr);
    ASSERT_TRUE(IsTopmost(hViewer));
    RECT rcBefore;
    ASSERT_TRUE(::GetWindowRect(hViewer, &rcBefore));
    const bool fVisibleBefore = ::IsWindowVisible(hViewer) != FALSE;

    // Started by hand, exclset too: the test serves the viewer until this very process ends.
    CChildProcess child;
    ASSERT_TRUE(child.Start(strImage, program.pszCommandLine, folder.Scratch().Path()))
        << "CreateProcessW failed, error " << ::GetLastError();
    if (program.fNeedsPipeClient)
    {
        // A session opened as the host opens it and closed at once, which ends the run.
        CHostSession session;
        ASSERT_TRUE(OpenOnStartedServer(&session, child.Handle(), 30000));
        // The server is up, so its sink exists: nothing may have moved yet.
        PumpMessages();
        ASSERT_TRUE(IsTopmost(hViewer)) << "the viewer lost topmost before the exit";
        session.Close();
    }
    // Pumping: the program's sends and its z-order change are carried out by
    // this thread, the viewer's owner. Its exit status is not the point here.
    ASSERT_TRUE(CTraceViewer::PumpUntil(child.Handle(), 60000)) << program.pszName << " did not end";
    PumpMessages();

    EXPECT_FALSE(IsTopmost(hViewer));
    RECT rcAfter;
    ASSERT_TRUE(::GetWindowRect(hViewer, &rcAfter));
    EXPECT_TRUE(::EqualRect(&rcBefore, &rcAfter))
        << "moved from " << rcBefore.left << "," << rcBefore.top << " " << rcBefore.right << ","
        << rcBefore.bottom << " to " << rcAfter.left << "," << rcAfter.top << " " << rcAfter.right
        << "," << rcAfter.bottom;
    EXPECT_EQ(::IsWindowVisible(hViewer) != FALSE, fVisibleBefore);
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsExitTest, ::testing::ValuesIn(kExitCases));
} // namespace
