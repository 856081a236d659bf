// Query sessions through the library: against exclprobe started by the
// session or found running, and against servers that misbehave.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FakeQueryServer.h"
#include "HostFolder.h"
#include "HostSession.h"
#include "HostTestPaths.h"
#include "MutexLock.h"
#include "QueryPipeProtocol.h"
#include "QueryStartLock.h"
#include "Scratch.h"
#include "StandinLock.h"
#include "TestPaths.h"
#include "UniqueHandle.h"
#include "exclhost.h"

using ExclHostImpl::CQueryStartLock;
namespace QueryStartLock = ExclHostImpl::QueryStartLock;

namespace
{
constexpr DWORD kDefault = EXCLHOST_TIMEOUT_DEFAULT;
const CTestPath kLockHolderPath{L"exclhost_lock_holder.exe"};
constexpr DWORD kHolderEndedAsPlanned = 77;

EXCLHOST_SESSION_OPTIONS Options(DWORD dwStartMs = kDefault, DWORD dwBusyMs = kDefault, DWORD dwReplyMs = kDefault)
{
    EXCLHOST_SESSION_OPTIONS options = EXCLHOST_SESSION_OPTIONS_INIT;
    options.dwStartTimeoutMs = dwStartMs;
    options.dwBusyTimeoutMs = dwBusyMs;
    options.dwReplyTimeoutMs = dwReplyMs;
    return options;
}

} // namespace

// One session started from the path: answers for names in and out of the
// lists, the longest name, and the server ends when the session closes.
TEST(ExclhostQueryTest, ASessionStartsTheServerAndEndsIt)
{
    CHostFolder host;
    const std::wstring str66(66, L'x');
    host.SetLists({L"Office LAN", str66}, {}, {});
    const EXCLHOST_SESSION_OPTIONS options = Options();
    EXCLHOST_SESSION hSession = nullptr;
    ASSERT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hSession), S_OK);
    struct
    {
        std::wstring strName;
        BOOL fOn;
    } const kCases[] = {{L"Office LAN", FALSE}, {L"Home Wi-Fi", TRUE}, {str66, FALSE}, {L"", TRUE}};
    for (const auto& c : kCases)
    {
        HRESULT hrResult = E_FAIL;
        BOOL fOn = 7;
        EXPECT_EQ(ExclHostQuery(hSession, c.strName.c_str(), &hrResult, &fOn), S_OK);
        EXPECT_EQ(hrResult, S_OK);
        EXPECT_EQ(fOn, c.fOn) << Utf8(c.strName);
    }
    HRESULT hrResult = E_FAIL;
    BOOL fOn = FALSE;
    EXPECT_EQ(ExclHostQuery(hSession, std::wstring(67, L'x').c_str(), &hrResult, &fOn), EXCLHOST_E_NAME_TOO_LONG);
    EXPECT_EQ(ExclHostCheckName(str66.c_str(), EXCLHOST_NAME_FOR_QUERY), S_OK);
    // A refused name does not end the session.
    EXPECT_EQ(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn), S_OK);
    EXPECT_EQ(ExclHostCloseSession(hSession), S_OK);
    // Closed means ended: the next session starts a new run at once.
    ASSERT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hSession), S_OK);
    EXPECT_EQ(ExclHostCloseSession(hSession), S_OK);
}

TEST(ExclhostQueryTest, ARunningServerIsUsedAndABusyOneReported)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const EXCLHOST_SESSION_OPTIONS options = Options(kDefault, 1000);
    EXCLHOST_SESSION hFirst = nullptr;
    ASSERT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hFirst), S_OK);
    // No path: only a running server will do, and this one is busy.
    EXCLHOST_SESSION hSecond = nullptr;
    EXPECT_EQ(ExclHostOpenSession(nullptr, &options, &hSecond), EXCLHOST_E_PIPE_BUSY);
    EXPECT_EQ(hSecond, nullptr);
    EXPECT_EQ(ExclHostCloseSession(hFirst), S_OK);
}

struct CNoServerCase
{
    const char* pszWhat;
    const wchar_t* pszFakeMode; // nullptr: no program at the path
    HRESULT hrExpected;
};

// Nothing serves: a missing program, one that exits 0 at once as a second
// instance does (tried until the bound), one that exits 1.
TEST(ExclhostQueryTest, NoServerIsReportedByWhy)
{
    const CNoServerCase kCases[] = {
        {"no program", nullptr, EXCLHOST_E_START_FAILED},
        {"exits 0 at once", L"0", EXCLHOST_E_SERVER_NOT_AVAILABLE},
        {"exits 1", L"1", EXCLHOST_E_SERVER_ENDED},
    };
    CHostFolder host;
    const std::wstring strFake = host.Scratch().File(L"fakeprobe.exe");
    ASSERT_TRUE(CopyProgram(kFakeExclprobePath, strFake));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", c.pszFakeMode);
        const std::wstring strPath = c.pszFakeMode ? strFake : host.Scratch().File(L"missing.exe");
        const EXCLHOST_SESSION_OPTIONS options = Options(2000);
        EXCLHOST_SESSION hSession = nullptr;
        EXPECT_EQ(ExclHostOpenSession(strPath.c_str(), &options, &hSession), c.hrExpected);
        EXPECT_EQ(hSession, nullptr);
        if (!c.pszFakeMode)
        {
            EXCLHOST_ERROR_INFO info = {};
            info.cbSize = sizeof(info);
            ASSERT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
            EXPECT_EQ(info.dwWin32Error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
    }
    EXCLHOST_SESSION hSession = nullptr;
    EXPECT_EQ(ExclHostOpenSession(nullptr, nullptr, &hSession), EXCLHOST_E_SERVER_NOT_AVAILABLE);
}

struct CBadServerCase
{
    const char* pszWhat;
    EFakeReply reply;
    HRESULT hrExpected;
};

// A server that stops answering, answers short, or answers for another name:
// each its own result, and the session is over afterwards.
TEST(ExclhostQueryTest, ABadServerEndsTheSession)
{
    const CBadServerCase kCases[] = {
        {"never replies", EFakeReply::None, EXCLHOST_E_REPLY_TIMEOUT},
        {"short reply", EFakeReply::Short, EXCLHOST_E_BAD_REPLY},
        {"other name", EFakeReply::OtherName, EXCLHOST_E_BAD_REPLY},
        {"hangs up", EFakeReply::Hangup, EXCLHOST_E_SERVER_ENDED},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CFakeServer server(c.reply);
        const EXCLHOST_SESSION_OPTIONS options = Options(kDefault, kDefault, 1000);
        EXCLHOST_SESSION hSession = nullptr;
        // The fake is this very program: the image the session is told to trust.
        ASSERT_EQ(ExclHostOpenSession(OwnImage().c_str(), &options, &hSession), S_OK);
        HRESULT hrResult = E_FAIL;
        BOOL fOn = FALSE;
        EXPECT_EQ(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn), c.hrExpected);
        EXPECT_EQ(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn), EXCLHOST_E_SESSION_OVER);
        EXPECT_EQ(ExclHostCloseSession(hSession), S_OK);
    }
}

struct CStartCountCase
{
    const char* pszWhat;
    bool fGuardHeld;
    size_t cStarts;
};

// A server that exits 0 at once (a second instance) is not started again
// while its guard is held by an instance with no pipe; when the guard is
// free, that instance has ended, and one more start is allowed.
TEST(ExclhostQueryTest, TheServerIsStartedOnceWhileItsGuardIsHeld)
{
    const CStartCountCase kCases[] = {
        {"guard held, no pipe", true, 1},
        {"guard free", false, 2},
    };
    CHostFolder host;
    const std::wstring strFake = host.Scratch().File(L"fakeprobe.exe");
    ASSERT_TRUE(CopyProgram(kFakeExclprobePath, strFake));
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"0");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring strStarts = host.Scratch().File(std::wstring(L"starts-") + (c.fGuardHeld ? L"1" : L"2"));
        CScopedEnvironment starts(L"EXCLHOST_FAKE_STARTS", strStarts.c_str());
        CUniqueHandle hGuard;
        if (c.fGuardHeld)
        {
            hGuard.Reset(::CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
            ASSERT_TRUE(hGuard) << ::GetLastError();
            ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a query server is running";
        }
        EXCLHOST_SESSION_OPTIONS options = Options(1500);
        EXCLHOST_SESSION hSession = nullptr;
        EXPECT_EQ(ExclHostOpenSession(strFake.c_str(), &options, &hSession), EXCLHOST_E_SERVER_NOT_AVAILABLE);
        std::string strCount;
        ASSERT_TRUE(ReadBytes(strStarts, &strCount));
        EXPECT_EQ(strCount.size(), c.cStarts);
    }
}

namespace
{
bool GuardExists()
{
    const CUniqueHandle hGuard(::OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceMutexName));
    return hGuard || ::GetLastError() != ERROR_FILE_NOT_FOUND;
}
} // namespace

// The exclprobe a session started is held up before its pipe (the firewall
// stand-in's state is locked) past the start bound: the session ends it before
// it returns, so no server is left waiting for a client that never comes.
TEST(ExclhostQueryTest, AServerStartedAndNeverServedIsEnded)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    const Standin::CStatePath statePath(host.Standin().Path());
    bool fLeftRunning = false;
    {
        Standin::CStateLock stateLock(statePath);
        ASSERT_EQ(stateLock.Acquire(), S_OK);
        EXCLHOST_SESSION_OPTIONS options = Options(1000);
        EXCLHOST_SESSION hSession = nullptr;
        EXPECT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hSession),
                  EXCLHOST_E_SERVER_NOT_AVAILABLE);
        // The guard goes with the process, once the system has closed its
        // handles; the bound only keeps a server that stays from hanging the test.
        const ULONGLONG ullEnd = ::GetTickCount64() + 5000;
        fLeftRunning = GuardExists();
        while (fLeftRunning && ::GetTickCount64() < ullEnd)
        {
            ::Sleep(20);
            fLeftRunning = GuardExists();
        }
        EXPECT_FALSE(fLeftRunning) << "the started exclprobe still runs";
    }
    if (fLeftRunning)
    {
        // Released as a client would, so that it does not hold the pipe for
        // the tests that follow.
        CHostSession stray;
        EXPECT_EQ(stray.Open(host.Exclprobe().c_str(), 10000), S_OK);
    }
}

namespace
{
struct CNotQueryServerCase
{
    const char* pszWhat;
    bool fExclset;       // else a file that is no program at all
};
} // namespace

// A session given another program than the query server starts nothing: not
// exclset, which with a name file waiting beside it would change every
// current list, nor a file that is no program. A program that only says it
// is the query server (the fake) is started, so the check is what refuses.
TEST(ExclhostQueryTest, ASessionStartsNothingButTheQueryServer)
{
    const CNotQueryServerCase kCases[] = {
        {"exclset with a name file beside it", true},
        {"a file that is no program", false},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({}, {}, {});
        ASSERT_TRUE(WriteBytes(host.NameFile(), "Office LAN"));
        std::wstring strPath = host.Exclset();
        if (!c.fExclset)
        {
            strPath = host.Scratch().File(L"notes.exe");
            ASSERT_TRUE(WriteBytes(strPath, "MZ, but nothing more"));
        }
        const EXCLHOST_SESSION_OPTIONS options = Options(1000);
        EXCLHOST_SESSION hSession = nullptr;
        EXPECT_EQ(ExclHostOpenSession(strPath.c_str(), &options, &hSession), EXCLHOST_E_NOT_QUERY_SERVER);
        EXPECT_EQ(hSession, nullptr);
        EXCLHOST_ERROR_INFO info = {};
        info.cbSize = sizeof(info);
        ASSERT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
        EXPECT_EQ(info.hrResult, EXCLHOST_E_NOT_QUERY_SERVER);
        EXPECT_EQ(std::wstring(info.szDetail), strPath);
        // Nothing ran: the name file is still there and no list was touched.
        EXPECT_TRUE(FileExists(host.NameFile()));
        EXPECT_EQ(host.Standin().Log(), std::vector<std::wstring>());
        EXPECT_EQ(host.Names(Contract::kPublic), std::vector<std::wstring>());
        EXPECT_EQ(host.RunningExclsets(), 0u);
        ASSERT_TRUE(::DeleteFileW(host.NameFile().c_str()));
    }
    const std::wstring strFake = host.Scratch().File(L"renamed.exe");
    ASSERT_TRUE(CopyProgram(kFakeExclprobePath, strFake));
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"1");
    const EXCLHOST_SESSION_OPTIONS options = Options(2000);
    EXCLHOST_SESSION hSession = nullptr;
    EXPECT_EQ(ExclHostOpenSession(strFake.c_str(), &options, &hSession), EXCLHOST_E_SERVER_ENDED);
}

namespace
{
struct CSessionOutcome
{
    HRESULT hrOpen = E_FAIL;
    HRESULT hrQuery = E_FAIL;
    HRESULT hrResult = E_FAIL;
    BOOL fOn = TRUE;
};

CSessionOutcome OneSession(const std::wstring& strExclprobe)
{
    CSessionOutcome outcome;
    EXCLHOST_SESSION hSession = nullptr;
    outcome.hrOpen = ExclHostOpenSession(strExclprobe.c_str(), nullptr, &hSession);
    if (SUCCEEDED(outcome.hrOpen))
    {
        outcome.hrQuery = ExclHostQuery(hSession, L"Office LAN", &outcome.hrResult, &outcome.fOn);
        ExclHostCloseSession(hSession); // its result is not what this test is about
    }
    return outcome;
}
} // namespace

// Sessions opened at once, each needing a run of the server of its own, are
// all served, round after round: none loses its starts to the others'.
TEST(ExclhostQueryTest, SessionsOpenedTogetherAreAllServed)
{
    constexpr int kRounds = 8;
    constexpr size_t kSessions = 6;
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    int cRoundsAllServed = 0;
    for (int iRound = 0; iRound < kRounds; ++iRound)
    {
        std::vector<std::future<CSessionOutcome>> sessions;
        for (size_t i = 0; i < kSessions; ++i)
            sessions.push_back(std::async(std::launch::async, OneSession, host.Exclprobe()));
        bool fAllServed = true;
        for (auto& session : sessions)
        {
            const CSessionOutcome outcome = session.get();
            const bool fServed = outcome.hrOpen == S_OK && outcome.hrQuery == S_OK && outcome.hrResult == S_OK &&
                                 outcome.fOn == FALSE;
            EXPECT_TRUE(fServed) << "round " << iRound << ": open 0x" << std::hex << outcome.hrOpen << ", query 0x"
                                 << outcome.hrQuery << ", result 0x" << outcome.hrResult;
            fAllServed = fAllServed && fServed;
        }
        // A round that was not served costs a whole start bound: the rest
        // would only repeat it.
        if (!fAllServed)
            break;
        ++cRoundsAllServed;
    }
    EXPECT_EQ(cRoundsAllServed, kRounds);
}

// While another client holds the server, a session waits up to its busy
// bound: it connects (to a run of its own) once that client has left, and
// is PIPE_BUSY only when the client stayed for the whole bound.
TEST(ExclhostQueryTest, ABusyServerIsWaitedForUpToTheBound)
{
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    CHostSession holder;
    ASSERT_EQ(holder.Open(host.Exclprobe().c_str()), S_OK);
    auto waiting = std::async(std::launch::async, [&] {
        const EXCLHOST_SESSION_OPTIONS options = Options(kDefault, 20000);
        EXCLHOST_SESSION hSession = nullptr;
        HRESULT hr = ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hSession);
        if (SUCCEEDED(hr))
        {
            HRESULT hrResult = E_FAIL;
            BOOL fOn = TRUE;
            hr = ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn);
            if (SUCCEEDED(hr))
                hr = SUCCEEDED(hrResult) && !fOn ? S_OK : E_UNEXPECTED;
            ExclHostCloseSession(hSession);
        }
        return hr;
    });
    // A session that gave up at once has its result by now; one that waits
    // has none while the holder stays.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the session gave up while the holder stayed";
    EXPECT_EQ(holder.Close(), S_OK);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "still waiting";
    EXPECT_EQ(waiting.get(), S_OK);

    // A holder that stays: PIPE_BUSY, and not before the bound has passed.
    ASSERT_EQ(holder.Open(host.Exclprobe().c_str()), S_OK);
    constexpr DWORD kBusyMs = 1000;
    // GetTickCount64 moves in steps of up to one timer tick.
    constexpr DWORD kTickMs = 20;
    const EXCLHOST_SESSION_OPTIONS options = Options(kDefault, kBusyMs);
    EXCLHOST_SESSION hSession = nullptr;
    const ULONGLONG ullStart = ::GetTickCount64();
    EXPECT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &options, &hSession), EXCLHOST_E_PIPE_BUSY);
    EXPECT_GE(::GetTickCount64() - ullStart, kBusyMs - kTickMs);
    EXPECT_EQ(holder.Close(), S_OK);
}

namespace
{
// A lock_holder run in the mode given, until it has done what it does
// (signalled its event, or ended); ended with the holder.
class CLockHolderRun
{
public:
    //! lock_holder <mode> [<name>] <event>.
    bool Start(const std::wstring& strArguments)
    {
        const std::wstring strEvent = L"ExclhostQueryTest.Holder." + std::to_wstring(::GetCurrentProcessId());
        m_hEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, strEvent.c_str()));
        if (!m_hEvent || !m_child.Start(kLockHolderPath, L"lock_holder " + strArguments + L" " + strEvent))
            return false;
        const HANDLE ah[] = {m_hEvent.Get(), m_child.Handle()};
        return ::WaitForMultipleObjects(2, ah, FALSE, 10000) == WAIT_OBJECT_0;
    }
    CChildProcess& Child() { return m_child; }

private:
    CUniqueHandle m_hEvent;
    CChildProcess m_child;
};

HRESULT OpenAndQuery(const std::wstring& strExclprobe)
{
    CHostSession session;
    HRESULT hr = session.Open(strExclprobe.c_str());
    if (FAILED(hr))
        return hr;
    HRESULT hrResult = E_FAIL;
    BOOL fOn = TRUE;
    hr = session.Query(L"Office LAN", &hrResult, &fOn);
    return FAILED(hr) ? hr : SUCCEEDED(hrResult) && !fOn ? S_OK : E_UNEXPECTED;
}
} // namespace

// Every account may query: whatever another process does to the turn's name
// (made first with a DACL of its own, or held, or taken by an object of
// another kind, which no mutex can be made or opened as), a query is served,
// in far less than its start bound. Where the platform has private
// namespaces the name is not even the turn's.
TEST(ExclhostQueryTest, AQueryIsServedWhateverHoldsTheTurnsName)
{
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    const std::wstring strGlobalName = std::wstring(L"Global\\") + QueryStartLock::kName;
    const char* const apszModes[] = {"squat-mutex", "hold-mutex", "squat-event"};
    for (const char* pszMode : apszModes)
    {
        SCOPED_TRACE(pszMode);
        CLockHolderRun squatter;
        ASSERT_TRUE(squatter.Start(std::wstring(pszMode, pszMode + strlen(pszMode)) + L" " + strGlobalName))
            << "the squatter did not take the name";
        const ULONGLONG ullStart = ::GetTickCount64();
        EXPECT_EQ(OpenAndQuery(host.Exclprobe()), S_OK);
        EXPECT_LT(::GetTickCount64() - ullStart, QueryStartLock::kWaitMs + 5000ull);
    }
}

// A session that died holding the turn leaves it abandoned: the next one
// takes it over at once rather than waiting out its bound.
TEST(ExclhostQueryTest, AnAbandonedTurnIsTakenOver)
{
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    // Kept open here, so that the mutex, abandoned, outlives its holder.
    ExclFw::CMutexLock keep;
    ASSERT_EQ(keep.Open(QueryStartLock::kMutex), S_OK);
    CLockHolderRun holder;
    holder.Start(L"abandon-turn");
    ASSERT_EQ(holder.Child().Wait(10000), kHolderEndedAsPlanned) << "the holder did not end holding the turn";
    {
        CQueryStartLock turn;
        const ULONGLONG ullStart = ::GetTickCount64();
        EXPECT_EQ(turn.Acquire(QueryStartLock::kWaitMs), S_OK);
        EXPECT_TRUE(turn.IsHeld()) << "the abandoned turn was not taken over";
        EXPECT_LT(::GetTickCount64() - ullStart, 1000u);
    }
    EXPECT_EQ(OpenAndQuery(host.Exclprobe()), S_OK);
}

// While a session waits for a busy pipe it does not hold the turn: other
// sessions may look and start meanwhile, and the waiting one opens as soon
// as the client before it has left.
TEST(ExclhostQueryTest, ASessionWaitingOnABusyPipeLeavesTheTurnFree)
{
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    CHostSession first;
    ASSERT_EQ(first.Open(host.Exclprobe().c_str()), S_OK);
    auto second = std::async(std::launch::async, [&] {
        CHostSession session;
        const HRESULT hr = session.Open(host.Exclprobe().c_str(), kDefault, 30000);
        return std::make_pair(hr, ::GetTickCount64());
    });
    ASSERT_EQ(second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the second session did not wait for the first client";
    {
        CQueryStartLock turn;
        EXPECT_EQ(turn.Acquire(1000), S_OK);
        EXPECT_TRUE(turn.IsHeld()) << "the waiting session kept the turn";
    }
    const ULONGLONG ullLeft = ::GetTickCount64();
    EXPECT_EQ(first.Close(), S_OK);
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "still waiting";
    const auto opened = second.get();
    EXPECT_EQ(opened.first, S_OK);
    EXPECT_LT(opened.second - ullLeft, 3000u) << "opened long after the first client left";
}

// A session that opened says, in the error info, when its turn was the
// "Global\" name of a platform without private namespaces, which any
// account could have made first; elsewhere the detail is empty.
TEST(ExclhostQueryTest, AnOpenSaysWhenItsTurnIsAGlobalName)
{
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    ExclFw::CMutexLock probe;
    ASSERT_EQ(probe.Open(QueryStartLock::kMutex), S_OK);
    CHostSession session;
    ASSERT_EQ(session.Open(host.Exclprobe().c_str()), S_OK);
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    EXPECT_EQ(info.hrResult, S_OK);
    const std::wstring strDetail = info.szDetail;
    if (probe.IsFallback())
        EXPECT_NE(strDetail.find(L"Global\\ExclHostQueryServerStart"), std::wstring::npos) << Utf8(strDetail);
    else
        EXPECT_EQ(strDetail, L"");
}
