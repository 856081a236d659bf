// The trace sink at the exit of the built programs: a topmost viewer leaves the
// topmost band, in place and at its size, even though neither program wrote
// to it.

#include "ChildProcess.h"
#include "DbsTestSupport.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
struct CProgram
{
    const char* pszName;
    const wchar_t* pszBuiltPath;
    const wchar_t* pszFileName;
    const wchar_t* pszCommandLine;
    //! The query server runs until its one client has come and gone.
    bool fNeedsPipeClient;
};

const CProgram kExclset = {"exclset", kExclsetPath, L"exclset.exe", L"1", false};
const CProgram kExclprobe = {"exclprobe", kExclprobePath, L"exclprobe.exe", L"exclprobe.exe", true};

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

const wchar_t kPipeName[] = L"\\\\.\\pipe\\qvrfirewallPipe";

bool IsTopmost(HWND hWnd)
{
    return (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

//! Connects as the host would and goes away at once, which ends the server's run.
//! Fails when the child ends before its pipe was there.
::testing::AssertionResult VisitPipe(const CChildProcess& child, HWND hViewer)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + 30000;
    while (::GetTickCount64() < ullEnd)
    {
        CUniqueFileHandle hPipe(::CreateFileW(kPipeName, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        if (hPipe)
        {
            // The server is up, so its sink exists: nothing may have moved yet.
            PumpMessages();
            if (!IsTopmost(hViewer))
                return ::testing::AssertionFailure() << "the viewer lost topmost before the exit";
            return ::testing::AssertionSuccess();
        }
        if (CTraceViewer::PumpUntil(child.Handle(), 50))
            return ::testing::AssertionFailure() << "the server ended before its pipe opened";
    }
    return ::testing::AssertionFailure() << "no pipe within 30 s, last error " << ::GetLastError();
}

class DbsAtExit : public CDbsFixture, public ::testing::WithParamInterface<CExitCase>
{
};

TEST_P(DbsAtExit, TopmostViewerBecomesNonTopmostInPlace)
{
    const CProgram& program = *GetParam().pProgram;
    ASSERT_TRUE(FileExists(program.pszBuiltPath)) << program.pszName << " is not built";

    CScratchDir scratch;
    const std::wstring strImage = scratch.File(program.pszFileName);
    ASSERT_TRUE(CopyProgram(program.pszBuiltPath, strImage));
    const CScopedEnvironment state(L"EXCLFW_STANDIN_STATE", scratch.File(L"firewall.state").c_str());

    m_viewer.emplace(GetParam().fWithList, WS_EX_TOPMOST);
    HWND hViewer = m_viewer->Window();
    ASSERT_NE(hViewer, nullptr);
    ASSERT_TRUE(IsTopmost(hViewer));
    RECT rcBefore;
    ASSERT_TRUE(::GetWindowRect(hViewer, &rcBefore));
    const bool fVisibleBefore = ::IsWindowVisible(hViewer) != FALSE;

    CChildProcess child;
    ASSERT_TRUE(child.Start(strImage, program.pszCommandLine, scratch.Path()))
        << "CreateProcessW failed, error " << ::GetLastError();
    if (program.fNeedsPipeClient)
    {
        ASSERT_TRUE(VisitPipe(child, hViewer));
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

INSTANTIATE_TEST_SUITE_P(Dbs, DbsAtExit, ::testing::ValuesIn(kExitCases));
} // namespace
