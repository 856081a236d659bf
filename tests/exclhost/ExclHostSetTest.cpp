// Sets through the library: the name rules, every failure of a run, and two
// hosts setting at the same moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "HostFolder.h"
#include "HostTestPaths.h"
#include "SetLock.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
bool Holds(const std::vector<std::wstring>& names, const std::wstring& strName)
{
    return std::find(names.begin(), names.end(), strName) != names.end();
}

EXCLHOST_SET_OPTIONS Options(DWORD dwRunTimeoutMs = EXCLHOST_TIMEOUT_DEFAULT)
{
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    options.dwRunTimeoutMs = dwRunTimeoutMs;
    return options;
}

// What a set tells beyond its HRESULT: the Win32 error behind it.
DWORD LastWin32Error()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    return info.dwWin32Error;
}

struct CNameCase
{
    const char* pszWhat;
    std::wstring strName;
    HRESULT hrExpected;
};

// The ANSI code page here is 1252.
const CNameCase kNameCases[] = {
    {"plain", L"Office LAN", S_OK},
    {"empty", L"", S_OK},
    {"254 bytes", std::wstring(254, L'a'), S_OK},
    {"254 bytes above 127", std::wstring(254, L'\u00E9'), S_OK},
    {"255 bytes", std::wstring(255, L'a'), EXCLHOST_E_NAME_TOO_LONG},
    {"not in the code page", L"LAN \u03A9", EXCLHOST_E_NAME_NOT_REPRESENTABLE},
    {"only a best fit", L"\u0100bc", EXCLHOST_E_NAME_NOT_REPRESENTABLE},
    {"lone surrogate", L"a\xD800", EXCLHOST_E_NAME_NOT_REPRESENTABLE},
    {"carriage return", L"Office\rLAN", EXCLHOST_E_NAME_BAD_CHARACTER},
    {"line feed", L"Office LAN\n", EXCLHOST_E_NAME_BAD_CHARACTER},
    {"Ctrl-Z", L"Office\x1A", EXCLHOST_E_NAME_BAD_CHARACTER},
};
} // namespace

// Each name either reaches the lists exactly as given, or is refused before
// the name file is written or exclset runs.
TEST(ExclhostSetTest, NameRulesDecideBeforeAnythingIsWritten)
{
    CHostFolder host;
    for (const auto& c : kNameCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({}, {});
        EXPECT_EQ(ExclHostCheckName(c.strName.c_str(), EXCLHOST_NAME_FOR_SET), c.hrExpected);
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        const EXCLHOST_SET_OPTIONS options = Options();
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), c.strName.c_str(), FALSE, &options, &result),
                  c.hrExpected);
        EXPECT_FALSE(FileExists(host.NameFile()));
        if (c.hrExpected == S_OK)
        {
            EXPECT_EQ(result.dwExitCode, 0u);
            EXPECT_EQ(host.Names(4), std::vector<std::wstring>{c.strName});
            EXPECT_EQ(host.Names(2), std::vector<std::wstring>{c.strName});
        }
        else
        {
            EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
            EXPECT_TRUE(host.Standin().Log().empty()) << "exclset ran for a refused name";
        }
    }
}

TEST(ExclhostSetTest, OnTakesTheNameOutAgain)
{
    CHostFolder host;
    host.SetLists({L"A", L"N"}, {L"N"});
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", TRUE, nullptr, nullptr), S_OK);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"A"});
    EXPECT_TRUE(host.Names(2).empty());
    EXPECT_EQ(host.Names(1), std::vector<std::wstring>{L"D"});
}

TEST(ExclhostSetTest, AFailedListWriteIsTheSetToolsFailure)
{
    CHostFolder host;
    Standin::CState state;
    state.lMask = 4;
    state.faults.push_back({Standin::ECall::Put, 0, E_ACCESSDENIED, 0, 0});
    host.Standin().SetState(state);
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, nullptr, &result), EXCLHOST_E_SET_FAILED);
    EXPECT_EQ(result.dwExitCode, 1u);
}

constexpr DWORD kFakeHangMs = 5000; // as fake_exclset.cpp

struct CFakeCase
{
    const wchar_t* pszMode;
    DWORD dwRunTimeoutMs;
    HRESULT hrExpected;
    DWORD dwExpectedExit;
};

// A set tool that hangs, fails or never reads the name: each its own result,
// and no name file is left for a later run to read.
TEST(ExclhostSetTest, EachFailureOfTheRunHasItsOwnResult)
{
    const CFakeCase kCases[] = {
        {L"fail", EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_E_SET_FAILED, 1},
        {L"leave", EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_E_NAME_FILE_LEFT, 0},
        {L"hang", 1000, EXCLHOST_E_SET_TIMEOUT, STILL_ACTIVE},
    };
    CHostFolder host;
    ASSERT_TRUE(CopyProgram(kFakeExclsetPath, host.Exclset()));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszMode)));
        CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", c.pszMode);
        const EXCLHOST_SET_OPTIONS options = Options(c.dwRunTimeoutMs);
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, &result), c.hrExpected);
        EXPECT_EQ(result.dwExitCode, c.dwExpectedExit);
        if (c.hrExpected != EXCLHOST_E_SET_TIMEOUT)
        {
            EXPECT_FALSE(FileExists(host.NameFile()));
        }
    }
    // The "hanging" one ends by itself a few seconds later; the scratch folder
    // can go only once its image is free.
    ::Sleep(kFakeHangMs);
}

TEST(ExclhostSetTest, AMissingProgramCannotStart)
{
    CHostFolder host;
    const EXCLHOST_SET_OPTIONS options = Options();
    const std::wstring strMissing = host.Scratch().File(L"nothing.exe");
    EXPECT_EQ(ExclHostSetFirewall(strMissing.c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_START_FAILED);
    EXPECT_EQ(LastWin32Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(FileExists(host.Scratch().File(L"connect name.dat")));
}

TEST(ExclhostSetTest, BadArgumentsAreRefused)
{
    EXCLHOST_SET_OPTIONS options = {};
    EXPECT_EQ(ExclHostSetFirewall(L"x.exe", L"N", FALSE, &options, nullptr), E_INVALIDARG); // cbSize 0
    EXPECT_EQ(ExclHostSetFirewall(nullptr, L"N", FALSE, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(ExclHostSetFirewall(L"x.exe", nullptr, FALSE, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(ExclHostCheckName(L"N", 0), E_INVALIDARG);
}

// Two hosts setting two connections from one folder at the same moment: the
// name file and each list's read-modify-write belong to one set at a time, so
// both names arrive in both lists, round after round.
TEST(ExclhostSetTest, TwoHostsAtOnceBothArrive)
{
    CHostFolder host;
    constexpr int kRounds = 20;
    int cLost = 0;
    for (int iRound = 0; iRound < kRounds; ++iRound)
    {
        host.SetLists({}, {});
        CChildProcess first;
        CChildProcess second;
        ASSERT_TRUE(first.Start(host.Exclctl(), L"exclctl off \"Office LAN\""));
        ASSERT_TRUE(second.Start(host.Exclctl(), L"exclctl off \"Home Wi-Fi\""));
        EXPECT_EQ(first.Wait(), 0u);
        EXPECT_EQ(second.Wait(), 0u);
        for (long lProfile : {4L, 2L})
        {
            const auto names = host.Names(lProfile);
            const bool fBoth = names.size() == 2 && Holds(names, L"Office LAN") && Holds(names, L"Home Wi-Fi");
            cLost += !fBoth;
            EXPECT_TRUE(fBoth) << "round " << iRound << ", profile " << lProfile << ": "
                               << Utf8(Standin::Render(host.Standin().State().ListOf(lProfile)));
        }
    }
    EXPECT_EQ(cLost, 0);
}

TEST(ExclhostSetTest, OneLockPerFolderWhateverItsSpelling)
{
    CHostFolder host;
    std::wstring strFolder = host.Scratch().Path();
    std::wstring strOther = strFolder;
    for (wchar_t& ch : strOther)
        ch = static_cast<wchar_t>(::towupper(ch));
    std::replace(strOther.begin(), strOther.end(), L'\\', L'/');
    EXPECT_EQ(SetLockName(strFolder), SetLockName(strOther + L"/"));
    EXPECT_NE(SetLockName(strFolder), SetLockName(strFolder + L"\\firewall"));
    EXPECT_EQ(SetLockName(strFolder).compare(0, 7, L"Global\\"), 0);
}

// Another host holding the folder's lock: the set waits its bound, says so,
// and writes nothing. A host that died holding it does not block anyone.
TEST(ExclhostSetTest, TheFoldersLockIsWaitedForBoundedAndTakenOverWhenAbandoned)
{
    CHostFolder host;
    host.SetLists({}, {});
    const std::wstring strLock = SetLockName(host.Scratch().Path());
    CUniqueHandle hHeld(::CreateMutexW(nullptr, FALSE, strLock.c_str()));
    ASSERT_TRUE(hHeld);
    CUniqueHandle hRelease(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CUniqueHandle hTaken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread holder([&] {
        ::WaitForSingleObject(hHeld.Get(), INFINITE);
        ::SetEvent(hTaken.Get());
        ::WaitForSingleObject(hRelease.Get(), INFINITE);
        // Ends without ReleaseMutex: the lock is abandoned.
    });
    ASSERT_EQ(::WaitForSingleObject(hTaken.Get(), 10000), WAIT_OBJECT_0);
    EXCLHOST_SET_OPTIONS options = Options();
    options.dwLockTimeoutMs = 300;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_LOCK_TIMEOUT);
    EXPECT_FALSE(FileExists(host.NameFile()));
    EXPECT_TRUE(host.Standin().Log().empty());
    ::SetEvent(hRelease.Get());
    holder.join();
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), S_OK);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"N"});
}
