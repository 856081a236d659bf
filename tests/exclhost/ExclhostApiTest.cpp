// The C interface's own promises: a sentence for every code, the platform's
// text on one line, the version, the per-thread record of a call's outcome,
// and time-outs that say "do not wait" as well as "the default".

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "HeldByThread.h"
#include "HostFolder.h"
#include "Scratch.h"
#include "SetLock.h"
#include "SourceTreePaths.h"
#include "UniqueHandle.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
struct CCodeCase
{
    HRESULT hr;
    DWORD dwValue;            // as the interface fixes it for good
    const wchar_t* pszPhrase; // what its sentence must speak of
};

const CCodeCase kCodes[] = {
    {EXCLHOST_E_NAME_NOT_REPRESENTABLE, 0xA0040201, L"code page"},
    {EXCLHOST_E_NAME_TOO_LONG, 0xA0040202, L"too long"},
    {EXCLHOST_E_NAME_BAD_CHARACTER, 0xA0040203, L"line end"},
    {EXCLHOST_E_LOCK_TIMEOUT, 0xA0040204, L"lock stayed held"},
    {EXCLHOST_E_SET_FAILED, 0xA0040205, L"exit status 1"},
    {EXCLHOST_E_SET_TIMEOUT, 0xA0040206, L"left running"},
    {EXCLHOST_E_START_FAILED, 0xA0040207, L"could not be started"},
    {EXCLHOST_E_NAME_FILE_LEFT, 0xA0040208, L"did not read"},
    {EXCLHOST_E_SET_ABNORMAL_EXIT, 0xA0040209, L"abnormally"},
    {EXCLHOST_E_SERVER_NOT_AVAILABLE, 0xA004020A, L"No query server"},
    {EXCLHOST_E_PIPE_BUSY, 0xA004020B, L"Another client"},
    {EXCLHOST_E_SERVER_ENDED, 0xA004020C, L"ended the connection"},
    {EXCLHOST_E_BAD_REPLY, 0xA004020D, L"short"},
    {EXCLHOST_E_REPLY_TIMEOUT, 0xA004020E, L"did not reply"},
    {EXCLHOST_E_SESSION_OVER, 0xA004020F, L"earlier failure"},
    {EXCLHOST_E_SERVER_STILL_RUNNING, 0xA0040210, L"did not end"},
    {EXCLHOST_E_SERVER_NOT_TRUSTED, 0xA0040211, L"not the configured exclprobe"},
    {EXCLHOST_E_POLICY_TIMEOUT, 0xA0040212, L"policy object"},
    {EXCLHOST_E_NOT_QUERY_SERVER, 0xA0040213, L"not exclprobe"},
    {EXCLHOST_E_NAME_EMPTY, 0xA0040214, L"empty"},
    {EXCLHOST_E_REFUSED_BY_POLICY, 0xA004021A, L"AllowedAdapters"},
    {EXCLHOST_E_NOT_SET_TOOL, 0xA004021B, L"not the set tool"},
};

std::wstring Text(HRESULT hr)
{
    wchar_t sz[512] = {};
    EXPECT_EQ(ExclHostFormatError(hr, sz, ARRAYSIZE(sz)), S_OK);
    return sz;
}

bool HasSystemText(HRESULT hr)
{
    wchar_t sz[512] = {};
    return ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                            static_cast<DWORD>(hr), 0, sz, ARRAYSIZE(sz), nullptr) != 0;
}

// Every line end, trailing blank or double blank a text could carry.
void ExpectOneCleanLine(const std::wstring& strText)
{
    EXPECT_FALSE(strText.empty());
    EXPECT_EQ(strText.find_first_of(L"\r\n"), std::wstring::npos) << testing::PrintToString(strText);
    EXPECT_EQ(strText.find(L"  "), std::wstring::npos) << testing::PrintToString(strText);
    EXPECT_NE(strText.front(), L' ');
    EXPECT_NE(strText.back(), L' ');
}

EXCLHOST_ERROR_INFO LastErrorInfo(HRESULT hrExpected = S_OK)
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), hrExpected);
    return info;
}
} // namespace

// Codes of the customer range, which no system message table holds, each
// with its own sentence.
TEST(ExclhostApiTest, EveryCodeHasASentenceOfItsOwn)
{
    std::set<std::wstring> texts;
    for (const auto& c : kCodes)
    {
        SCOPED_TRACE(testing::PrintToString(c.dwValue));
        EXPECT_EQ(static_cast<DWORD>(c.hr), c.dwValue);
        EXPECT_NE(static_cast<DWORD>(c.hr) & 0x20000000u, 0u) << "the customer bit";
        EXPECT_FALSE(HasSystemText(c.hr)) << "the system has a text for it too";
        const std::wstring strText = Text(c.hr);
        ExpectOneCleanLine(strText);
        EXPECT_NE(strText.find(c.pszPhrase), std::wstring::npos) << testing::PrintToString(strText);
        EXPECT_TRUE(texts.insert(strText).second) << "shared with another code";
    }
}

// Every code the header defines, success or failure, read from the header
// itself: a new code without a sentence of its own is caught here.
TEST(ExclhostApiTest, EveryCodeOfTheHeaderHasASentenceOfItsOwn)
{
    std::string strHeader;
    ASSERT_TRUE(ReadBytes(kHeaderPath, &strHeader));
    static const std::regex s_code(
        "#define\\s+(EXCLHOST_[ES]_[A-Z0-9_]+)\\s+\\(\\(HRESULT\\)0x([0-9A-Fa-f]{8})L\\)");
    wchar_t szUnknownSuccess[512] = {};
    ASSERT_EQ(ExclHostFormatError(static_cast<HRESULT>(0x2004FFFF), szUnknownSuccess, ARRAYSIZE(szUnknownSuccess)),
              S_OK);
    std::set<std::wstring> texts;
    size_t cCodes = 0;
    size_t cSuccesses = 0;
    for (auto it = std::sregex_iterator(strHeader.begin(), strHeader.end(), s_code); it != std::sregex_iterator();
         ++it)
    {
        const std::string strName = (*it)[1].str();
        const auto hr = static_cast<HRESULT>(std::stoul((*it)[2].str(), nullptr, 16));
        SCOPED_TRACE(strName);
        ++cCodes;
        EXPECT_EQ(SUCCEEDED(hr), strName.compare(0, 11, "EXCLHOST_S_") == 0) << "its name says the other severity";
        if (SUCCEEDED(hr))
            ++cSuccesses;
        const std::wstring strText = Text(hr);
        ExpectOneCleanLine(strText);
        EXPECT_NE(strText, szUnknownSuccess) << "the words of any success code";
        EXPECT_EQ(strText.find(L"no description"), std::wstring::npos) << testing::PrintToString(strText);
        EXPECT_TRUE(texts.insert(strText).second) << "shared with another code: " << testing::PrintToString(strText);
    }
    EXPECT_GE(cCodes, ARRAYSIZE(kCodes)) << "the header's codes were not found";
    EXPECT_GE(cSuccesses, 1u) << "EXCLHOST_S_NOT_RECORDED was not found";
}

// The platform's text, on one line; a code nobody describes says so.
TEST(ExclhostApiTest, AnyOtherCodeHasThePlatformsTextOrSaysItHasNone)
{
    for (const HRESULT hr : {E_ACCESSDENIED, E_OUTOFMEMORY, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                             HRESULT_FROM_WIN32(ERROR_PIPE_BUSY)})
    {
        SCOPED_TRACE(testing::PrintToString(static_cast<DWORD>(hr)));
        ASSERT_TRUE(HasSystemText(hr));
        const std::wstring strText = Text(hr);
        ExpectOneCleanLine(strText);
        wchar_t szSystem[512] = {};
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr),
                         0, szSystem, ARRAYSIZE(szSystem), nullptr); // checked by HasSystemText
        std::wstring strFirstLine(szSystem, std::wcscspn(szSystem, L"\r\n"));
        while (!strFirstLine.empty() && strFirstLine.back() == L' ')
            strFirstLine.pop_back();
        EXPECT_EQ(strText.compare(0, strFirstLine.size(), strFirstLine), 0) << testing::PrintToString(strText);
    }
    for (const DWORD dw : {0xA00402FFu, 0xE0001234u})
    {
        const HRESULT hr = static_cast<HRESULT>(dw);
        if (HasSystemText(hr))
            continue; // a platform that describes it gives its text, as above
        wchar_t szExpected[64] = {};
        _snwprintf(szExpected, 63, L"no description for 0x%08X", static_cast<unsigned>(dw));
        EXPECT_EQ(Text(hr), szExpected);
    }
}

TEST(ExclhostApiTest, ATextCutToFitSaysSo)
{
    wchar_t sz[8];
    std::wmemset(sz, L'#', ARRAYSIZE(sz));
    EXPECT_EQ(ExclHostFormatError(EXCLHOST_E_PIPE_BUSY, sz, ARRAYSIZE(sz)),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(sz), L"Another") << "cut, never ending in a blank, NUL-terminated";
    EXPECT_EQ(ExclHostFormatError(EXCLHOST_E_PIPE_BUSY, nullptr, 8), E_INVALIDARG);
    EXPECT_EQ(ExclHostFormatError(EXCLHOST_E_PIPE_BUSY, sz, 0), E_INVALIDARG);
}

TEST(ExclhostApiTest, TheLibrarysVersionIsTheHeaders)
{
    EXPECT_EQ(ExclHostGetVersion(), static_cast<DWORD>(EXCLHOST_VERSION));
    EXPECT_EQ(ExclHostGetVersion() >> 16, static_cast<DWORD>(EXCLHOST_VERSION_MAJOR));
    EXPECT_EQ(ExclHostGetVersion() & 0xFFFF, static_cast<DWORD>(EXCLHOST_VERSION_MINOR));
}

// Each thread reads the outcome of its own last call, failure or success;
// the helpers leave it alone, so a host can format the code first.
TEST(ExclhostApiTest, TheLastCallsOutcomeIsKeptForItsThread)
{
    std::thread([] {
        const EXCLHOST_ERROR_INFO info = LastErrorInfo(S_FALSE);
        EXPECT_EQ(info.hrResult, S_OK);
        EXPECT_EQ(info.szDetail[0], L'\0');
    }).join();

    CHostFolder host;
    const std::wstring strMissing = host.Scratch().File(L"nothing.exe");
    ASSERT_EQ(ExclHostSetFirewall(strMissing.c_str(), L"N", FALSE, nullptr, nullptr), EXCLHOST_E_START_FAILED);
    std::thread([] { EXPECT_EQ(ExclHostCheckName(L"N", EXCLHOST_NAME_FOR_SET), S_OK); }).join();
    Text(EXCLHOST_E_START_FAILED);
    EXCLHOST_ERROR_INFO info = LastErrorInfo();
    EXPECT_EQ(info.hrResult, EXCLHOST_E_START_FAILED);
    EXPECT_EQ(info.dwWin32Error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(std::wstring(info.szDetail), strMissing);

    EXPECT_EQ(ExclHostCheckName(L"N\n", EXCLHOST_NAME_FOR_SET), EXCLHOST_E_NAME_BAD_CHARACTER);
    info = LastErrorInfo();
    EXPECT_EQ(info.hrResult, EXCLHOST_E_NAME_BAD_CHARACTER);
    EXPECT_EQ(info.dwWin32Error, 0u);
    EXPECT_EQ(info.szDetail[0], L'\0');

    EXPECT_EQ(ExclHostCheckName(L"N", EXCLHOST_NAME_FOR_SET), S_OK);
    info = LastErrorInfo();
    EXPECT_EQ(info.hrResult, S_OK);
    EXPECT_EQ(info.dwWin32Error, 0u);

    info.cbSize = sizeof(info) - 1;
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), E_INVALIDARG);
    EXPECT_EQ(ExclHostGetLastErrorInfo(nullptr), E_INVALIDARG);
}

// The folder's lock held by another thread, as by another host's set, until
// Release(); it is then released, not abandoned.
class CHeldLock : public CHeldByThread
{
public:
    explicit CHeldLock(const std::wstring& strFolder)
        : CHeldByThread([strPath = SetLockPath(strFolder)](const std::function<void()>& waitForRelease) {
              // The lock file open without sharing, as a set holds it.
              CUniqueFileHandle hLock(::CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
              EXPECT_TRUE(hLock) << ::GetLastError();
              waitForRelease();
          })
    {
    }
};

// A set on a thread of its own; Finished() says whether it has returned.
class CSetOnThread
{
public:
    CSetOnThread(const std::wstring& strExclset, const EXCLHOST_SET_OPTIONS& options)
        : m_hDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this, strExclset, options] {
            m_hr = ExclHostSetFirewall(strExclset.c_str(), L"N", FALSE, &options, nullptr);
            ::SetEvent(m_hDone.Get());
        });
    }
    ~CSetOnThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    CSetOnThread(const CSetOnThread&) = delete;
    CSetOnThread& operator=(const CSetOnThread&) = delete;

    bool Finished(DWORD dwWaitMs) const { return ::WaitForSingleObject(m_hDone.Get(), dwWaitMs) == WAIT_OBJECT_0; }
    HRESULT Result()
    {
        m_thread.join();
        return m_hr;
    }

private:
    CUniqueHandle m_hDone;
    HRESULT m_hr = E_FAIL;
    std::thread m_thread;
};

// With another set holding the folder's lock, EXCLHOST_TIMEOUT_NONE gives up
// at once and EXCLHOST_TIMEOUT_DEFAULT waits until the holder lets go.
TEST(ExclhostApiTest, NoWaitAndTheDefaultWaitAreDifferentBounds)
{
    constexpr DWORD kHangMs = 5000; // only a set that waits, as it must not, takes this long
    CHostFolder host;
    host.SetLists({}, {}, {});
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    {
        CHeldLock held(host.Scratch().Path());
        options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_NONE;
        CSetOnThread set(host.Exclset(), options);
        EXPECT_TRUE(set.Finished(kHangMs)) << "it waits for the lock";
        held.Release();
        EXPECT_EQ(set.Result(), EXCLHOST_E_LOCK_TIMEOUT);
        EXPECT_TRUE(host.Names(4).empty());
    }
    {
        CHeldLock held(host.Scratch().Path());
        options.dwLockTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT;
        CSetOnThread set(host.Exclset(), options);
        EXPECT_FALSE(set.Finished(300)) << "it did not wait for the lock";
        held.Release();
        EXPECT_EQ(set.Result(), S_OK);
        EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"N"});
    }
}

// A structure of a size version 1 does not know, or a wait without end:
// refused, and nothing runs.
TEST(ExclhostApiTest, OptionsItDoesNotKnowAreRefused)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    auto expectRefused = [&host](const EXCLHOST_SET_OPTIONS& set, const EXCLHOST_SESSION_OPTIONS& session) {
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        result.dwExitCode = 0;
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &set, &result), E_INVALIDARG);
        EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
        EXCLHOST_SESSION hSession = nullptr;
        EXPECT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), &session, &hSession), E_INVALIDARG);
        EXPECT_EQ(hSession, nullptr);
        EXPECT_EQ(LastErrorInfo().hrResult, E_INVALIDARG);
    };
    for (const DWORD cbSize : {0u, 8u, 64u})
    {
        SCOPED_TRACE(cbSize);
        EXCLHOST_SET_OPTIONS set = EXCLHOST_SET_OPTIONS_INIT;
        EXCLHOST_SESSION_OPTIONS session = EXCLHOST_SESSION_OPTIONS_INIT;
        set.cbSize = cbSize;
        session.cbSize = cbSize;
        expectRefused(set, session);
    }
    {
        SCOPED_TRACE("INFINITE");
        EXCLHOST_SET_OPTIONS set = EXCLHOST_SET_OPTIONS_INIT;
        EXCLHOST_SESSION_OPTIONS session = EXCLHOST_SESSION_OPTIONS_INIT;
        set.dwRunTimeoutMs = INFINITE;
        session.dwReplyTimeoutMs = INFINITE;
        expectRefused(set, session);
    }
    EXCLHOST_SET_RESULT result = {};
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, nullptr, &result), E_INVALIDARG)
        << "a result of no known size";
    EXPECT_TRUE(host.Standin().Log().empty()) << "something ran";
}
