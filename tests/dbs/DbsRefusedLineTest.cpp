// A line the viewer's list box refuses (LB_ERR, LB_ERRSPACE) is not
// delivered: it goes to the debugger output, and nothing is selected; from
// this process, and from a program of ours with the viewer in another.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Contract.h"
#include "Dbs.h"
#include "DbsTestSupport.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "UniqueHandle.h"

namespace
{
// Catches a hang only: a run that ends at all ends far inside this.
constexpr DWORD kEndTimeoutMs = 30000;

struct CRefusalCase
{
    const char* pszName;
    LRESULT lRefusal; // what the list box answers to LB_ADDSTRING
};

const CRefusalCase kRefusals[] = {
    {"Error", LB_ERR},
    {"OutOfSpace", LB_ERRSPACE},
};

void PrintTo(const CRefusalCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

// The list box of a viewer that takes no line: each LB_ADDSTRING answered
// with g_lRefusal, every other list message counted.
std::atomic<LRESULT> g_lRefusal{LB_ERR};
std::atomic<int> g_cAdds{0};
std::atomic<int> g_cOtherListMessages{0};

LRESULT CALLBACK RefusingListProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == LB_ADDSTRING)
    {
        ++g_cAdds;
        return g_lRefusal;
    }
    if (uMsg > LB_ADDSTRING && uMsg <= LB_MSGMAX)
        ++g_cOtherListMessages;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A "Dbs" window whose list box 120 refuses every line, served by a thread
// of its own (a program of ours sends to it as to another program's viewer).
class CRefusingViewer
{
public:
    explicit CRefusingViewer(LRESULT lRefusal)
        : m_hReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_hRelease(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        g_lRefusal = lRefusal;
        g_cAdds = 0;
        g_cOtherListMessages = 0;
        m_thread = std::thread([this] { Run(); });
        EXPECT_EQ(::WaitForSingleObject(m_hReady.Get(), kEndTimeoutMs), WAIT_OBJECT_0);
    }
    ~CRefusingViewer()
    {
        ::SetEvent(m_hRelease.Get());
        m_thread.join();
    }
    CRefusingViewer(const CRefusingViewer&) = delete;
    CRefusingViewer& operator=(const CRefusingViewer&) = delete;

    bool HasList() const { return m_fList; }

private:
    void Run()
    {
        CTraceViewer viewer(false);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RefusingListProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DbsTestRefusingList";
        ::RegisterClassW(&wc); // a second viewer of this process finds it registered: the same class
        m_fList = ::CreateWindowExW(0, wc.lpszClassName, nullptr, WS_CHILD, 0, 0, 200, 100, viewer.Window(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewerListId)), wc.hInstance,
                                    nullptr) != nullptr;
        ::SetEvent(m_hReady.Get());
        CTraceViewer::PumpUntil(m_hRelease.Get(), 2 * kEndTimeoutMs); // a test that ends at all releases it long before
    }

    CUniqueHandle m_hReady;
    CUniqueHandle m_hRelease;
    bool m_fList = false;
    std::thread m_thread;
};
} // namespace

class DbsRefused : public CDbsFixture, public ::testing::WithParamInterface<CRefusalCase>
{
};

TEST_P(DbsRefused, ARefusedLineGoesToTheDebuggerOutput)
{
    const CRefusingViewer viewer(GetParam().lRefusal);
    ASSERT_TRUE(viewer.HasList());

    CDbs sink(L"");
    sink.Trace(L"refused %d", 3);

    EXPECT_EQ(g_cAdds, 1) << "the sink did not find the list box";
    EXPECT_EQ(g_cOtherListMessages, 0) << "a refused line was selected";
    const std::vector<std::string> debugged = TakeDebugOutput();
    ASSERT_EQ(debugged.size(), 1u) << "the refused line was lost";
    EXPECT_EQ(debugged[0].substr(kStampChars), "  refused 3");
}

// The viewer in another process than the sink, as always outside the tests.
TEST_P(DbsRefused, ASetToolsRefusedLineGoesToTheDebuggerOutput)
{
    const CRefusingViewer viewer(GetParam().lRefusal);
    ASSERT_TRUE(viewer.HasList());

    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY));
    run.SetState(state);
    // Raw start: the child's process id picks its line out of the debugger output.
    ASSERT_TRUE(run.WriteNameFile("N"));
    ASSERT_TRUE(run.Start(L"0"));
    ASSERT_EQ(run.Child().Wait(kEndTimeoutMs), 1u);

    EXPECT_EQ(g_cAdds, 1) << "the set tool did not find the list box";
    EXPECT_EQ(g_cOtherListMessages, 0) << "a refused line was selected";
    std::vector<std::string> texts;
    ASSERT_TRUE(m_listener.TakeOf(run.Child().Id(), &texts));
    ASSERT_EQ(texts.size(), 1u) << "the refused line was lost";
    EXPECT_EQ(texts[0].substr(kStampChars), "  CFirewall::InterfaceFirewallTurn failed error=8007000e");
}

INSTANTIATE_TEST_SUITE_P(Dbs, DbsRefused, ::testing::ValuesIn(kRefusals));
