// Query sessions through the library: against exclprobe started by the
// session or found running, and against servers that misbehave.

#include <gtest/gtest.h>

#include <string>

#include "FakeQueryServer.h"
#include "HostFolder.h"
#include "HostSession.h"
#include "HostTestPaths.h"
#include "QueryPipeProtocol.h"
#include "Scratch.h"
#include "StandinLock.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
constexpr DWORD kDefault = EXCLHOST_TIMEOUT_DEFAULT;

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
