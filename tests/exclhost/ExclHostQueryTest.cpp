// Query sessions through the library: against exclprobe started by the
// session or found running, and against servers that misbehave.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "HostFolder.h"
#include "HostTestPaths.h"
#include "QueryPipeProtocol.h"
#include "RawQueryPipe.h"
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

// A server on the query pipe's name that does what the test says with each
// request: nothing (never replies), a short reply, or a reply for another name.
enum class EFakeReply
{
    None,
    Short,
    OtherName,
    Hangup,
};

class CFakeServer
{
public:
    explicit CFakeServer(EFakeReply reply) : m_reply(reply)
    {
        m_hPipe.Reset(::CreateNamedPipeW(QueryPipe::kName, PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 2000, 2000, 0,
                                         nullptr));
        EXPECT_TRUE(m_hPipe) << ::GetLastError();
        m_thread = std::thread([this] { Serve(); });
    }
    ~CFakeServer()
    {
        // A server still waiting for its client (the test failed before it
        // connected) is released by a client of our own; otherwise the session's
        // close has ended its last read.
        CRawQueryPipe client;
        client.Open(); // fails, as it may, when the session's close already ended the wait
        client.Close();
        m_thread.join();
    }
    CFakeServer(const CFakeServer&) = delete;
    CFakeServer& operator=(const CFakeServer&) = delete;

private:
    void Serve()
    {
        if (!::ConnectNamedPipe(m_hPipe.Get(), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        FirewallPipeMessage msg = {};
        DWORD cb = 0;
        if (!::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr))
            return;
        if (m_reply == EFakeReply::Hangup)
        {
            ::DisconnectNamedPipe(m_hPipe.Get());
            return;
        }
        if (m_reply == EFakeReply::None)
        {
            // Holds the request without an answer until the client goes.
            ::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr);
            return;
        }
        if (m_reply == EFakeReply::OtherName)
            msg.szConnection[0] = L'X';
        const DWORD cbReply = m_reply == EFakeReply::Short ? 100 : sizeof(msg);
        ::WriteFile(m_hPipe.Get(), &msg, cbReply, &cb, nullptr);
        if (m_reply == EFakeReply::Short)
        {
            // Only once the client has read the short reply: a disconnect
            // throws away what is still unread, and the client would then
            // see a server that ended without replying.
            ::FlushFileBuffers(m_hPipe.Get());
            ::DisconnectNamedPipe(m_hPipe.Get());
        }
        else
            ::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr);
    }

    EFakeReply m_reply;
    CUniqueFileHandle m_hPipe;
    std::thread m_thread;
};
} // namespace

// One session started from the path: answers for names in and out of the
// lists, the longest name, and the server ends when the session closes.
TEST(ExclhostQueryTest, ASessionStartsTheServerAndEndsIt)
{
    CHostFolder host;
    const std::wstring str66(66, L'x');
    host.SetLists({L"Office LAN", str66}, {});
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
    host.SetLists({}, {});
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
        ASSERT_EQ(ExclHostOpenSession(nullptr, &options, &hSession), S_OK);
        HRESULT hrResult = E_FAIL;
        BOOL fOn = FALSE;
        EXPECT_EQ(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn), c.hrExpected);
        EXPECT_EQ(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn), EXCLHOST_E_SESSION_OVER);
        EXPECT_EQ(ExclHostCloseSession(hSession), S_OK);
    }
}
