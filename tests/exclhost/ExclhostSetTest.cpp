// Sets through the library: the name rules, every failure of a run, and two
// hosts setting at the same moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Contract.h"
#include "FakeExclset.h"
#include "FaultBuilder.h"
#include "exclhost.h"
#include "HostFolder.h"
#include "HostTestPaths.h"
#include "SetLock.h"
#include "StandinRender.h"
#include "StandinScratch.h"
#include "UniqueHandle.h"

using namespace ExclHostImpl; // the library's internals, under test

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
    {"empty", L"", EXCLHOST_E_NAME_EMPTY},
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
        host.SetLists({}, {}, {});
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

// The empty name is refused by a what-if as by a set; a query may ask for it.
TEST(ExclhostSetTest, TheEmptyNameIsRefusedBeforeAnyRead)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    EXCLHOST_SET_OPTIONS options = Options();
    options.dwFlags = EXCLHOST_SET_WHAT_IF;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"", FALSE, &options, &result), EXCLHOST_E_NAME_EMPTY);
    EXPECT_EQ(result.hrReport, EXCLHOST_E_NAME_EMPTY);
    EXPECT_TRUE(host.Standin().Log().empty()) << "the lists were read for the empty name";
    EXPECT_EQ(ExclHostCheckName(L"", EXCLHOST_NAME_FOR_QUERY), S_OK);
    EXPECT_EQ(ExclHostCheckName(L"", EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY), EXCLHOST_E_NAME_EMPTY);
}

TEST(ExclhostSetTest, OnTakesTheNameOutAgain)
{
    CHostFolder host;
    host.SetLists({L"A", L"N"}, {L"N"}, {L"D"});
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", TRUE, nullptr, nullptr), S_OK);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"A"});
    EXPECT_TRUE(host.Names(2).empty());
    EXPECT_EQ(host.Names(1), std::vector<std::wstring>{L"D"});
}

TEST(ExclhostSetTest, AFailedListWriteIsTheSetToolsFailure)
{
    CHostFolder host;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Put).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, nullptr, &result), EXCLHOST_E_SET_FAILED);
    EXPECT_EQ(result.dwExitCode, 1u);
}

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
        // exclset's own refusal by the fence (the adapters changed after the
        // library's check) is the fence's code, not an abnormal exit.
        {L"refuse", EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_E_REFUSED_BY_POLICY, Contract::kExitRefusedByFence},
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
    // The "hanging" one ends by itself, kFakeHangMs after its start; the
    // scratch folder can go only once its image is free.
    ::Sleep(kFakeHangMs);
}

// exclset refused the off (exit 6): the error info names the policy value,
// and the record, which the off of an adapter's name concerns, claims
// nothing. (Wine's adapter "lo" is the name.)
TEST(ExclhostSetTest, AnOffThatExclsetRefusedIsRecordedNowhere)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    ASSERT_TRUE(CopyProgram(kFakeExclsetPath, host.Exclset()));
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"refuse");
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    const EXCLHOST_SET_OPTIONS options = Options();
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"lo", FALSE, &options, &result),
              EXCLHOST_E_REFUSED_BY_POLICY);
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    EXPECT_EQ(info.hrResult, EXCLHOST_E_REFUSED_BY_POLICY);
    EXPECT_EQ(std::wstring(info.szDetail).rfind(EXCLHOST_FENCE_POLICY_VALUE L": ", 0), 0u)
        << testing::PrintToString(std::wstring(info.szDetail));
    EXPECT_NE(std::wstring(info.szDetail).find(L"exit status 6"), std::wstring::npos);
    EXPECT_EQ(result.dwExitCode, Contract::kExitRefusedByFence);
    EXCLHOST_RECORD* pRecord = nullptr;
    ASSERT_EQ(ExclHostReadRecord(&pRecord), S_OK);
    EXPECT_EQ(pRecord->cEntries, 0u) << "the record claims the refused off";
    ExclHostFreeRecord(pRecord);
    EXPECT_FALSE(FileExists(host.NameFile()));
}

struct CNotSetToolCase
{
    const char* pszWhat;
    std::wstring strFrom; //!< copied in as exclset.exe; empty: a text file
};

// Only the set tool is started for a set: the query server given in its
// place would serve the pipe and never read the name file. Refused before
// any name file is written or anything started, the path in the error info.
TEST(ExclhostSetTest, ASetStartsNothingButTheSetTool)
{
    const CNotSetToolCase kCases[] = {
        {"the query server", kExclprobePath},
        {"the query server's stand-in", kFakeExclprobePath},
        {"exclctl", kExclctlPath},
        {"a text file", L""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CHostFolder host;
        host.SetLists({}, {}, {});
        ASSERT_TRUE(::DeleteFileW(host.Exclset().c_str()));
        if (c.strFrom.empty())
            ASSERT_TRUE(WriteBytes(host.Exclset(), "MZ not a program"));
        else
            ASSERT_TRUE(CopyProgram(c.strFrom, host.Exclset()));
        for (BOOL fOn : {FALSE, TRUE})
        {
            const ULONGLONG ullStart = ::GetTickCount64();
            EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
            const EXCLHOST_SET_OPTIONS options = Options();
            EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", fOn, &options, &result),
                      EXCLHOST_E_NOT_SET_TOOL);
            EXPECT_LT(::GetTickCount64() - ullStart, 10000u) << "it waited for a run";
            EXCLHOST_ERROR_INFO info = {};
            info.cbSize = sizeof(info);
            ASSERT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
            EXPECT_EQ(std::wstring(info.szDetail), host.Exclset());
            EXPECT_EQ(result.dwExitCode, Contract::kExitNotRun);
            EXPECT_FALSE(FileExists(host.NameFile())) << "a name file was written";
            EXPECT_EQ(host.RunningExclsets(), 0u) << "it was started";
        }
    }
}

TEST(ExclhostSetTest, AMissingProgramCannotStart)
{
    CHostFolder host;
    const EXCLHOST_SET_OPTIONS options = Options();
    const std::wstring strMissing = host.Scratch().File(L"nothing.exe");
    EXPECT_EQ(ExclHostSetFirewall(strMissing.c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_START_FAILED);
    EXPECT_EQ(LastWin32Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(FileExists(host.Scratch().File(Contract::kNameFileName)));
}

struct CNotRunCase
{
    const char* pszWhat;
    const wchar_t* pszExclset; // null: the host folder's exclset
    const wchar_t* pszName;
    DWORD cbOptions;
    HRESULT hrExpected;
};

// Whatever stops a set before exclset starts, *pdwExitCode says that it did
// not run, bad arguments included.
TEST(ExclhostSetTest, ASetThatNeverRanSaysSo)
{
    const CNotRunCase kCases[] = {
        {"no path", L"", L"N", sizeof(EXCLHOST_SET_OPTIONS), E_INVALIDARG},
        {"no name", nullptr, nullptr, sizeof(EXCLHOST_SET_OPTIONS), E_INVALIDARG},
        {"cbSize 0", nullptr, L"N", 0, E_INVALIDARG},
        {"cbSize 7", nullptr, L"N", 7, E_INVALIDARG},
        {"refused name", nullptr, L"Office\nLAN", sizeof(EXCLHOST_SET_OPTIONS), EXCLHOST_E_NAME_BAD_CHARACTER},
        {"no such program", L"nothing.exe", L"N", sizeof(EXCLHOST_SET_OPTIONS), EXCLHOST_E_START_FAILED},
    };
    CHostFolder host;
    host.SetLists({}, {}, {});
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring strExclset = !c.pszExclset ? host.Exclset()
                                        : *c.pszExclset ? host.Scratch().File(c.pszExclset)
                                                        : std::wstring();
        EXCLHOST_SET_OPTIONS options = Options();
        options.cbSize = c.cbOptions;
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(strExclset.c_str(), c.pszName, FALSE, &options, &result), c.hrExpected);
        EXPECT_EQ(result.dwExitCode, Contract::kExitNotRun);
    }
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(nullptr, L"N", FALSE, nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(result.dwExitCode, Contract::kExitNotRun);
    EXPECT_EQ(ExclHostCheckName(L"N", 0), E_INVALIDARG);
    EXPECT_TRUE(host.Standin().Log().empty()) << "exclset ran";
}

// A host that died after writing the name file left it behind: the next set
// puts its own name in its place, and that is the name that arrives.
TEST(ExclhostSetTest, AStaleNameFileGivesWayToTheNewName)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    ASSERT_TRUE(WriteBytes(host.NameFile(), "Old LAN"));
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"New LAN", FALSE, nullptr, &result), S_OK);
    EXPECT_EQ(result.dwExitCode, 0u);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"New LAN"});
    EXPECT_EQ(host.Names(2), std::vector<std::wstring>{L"New LAN"});
    EXPECT_FALSE(FileExists(host.NameFile()));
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
        host.SetLists({}, {}, {});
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

namespace
{
//! The folder's set lock, taken as the integration guide tells a host that
//! does not use the library to take it.
CUniqueFileHandle HoldSetLock(const std::wstring& strFolder)
{
    return CUniqueFileHandle(::CreateFileW(SetLockPath(strFolder).c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
}

//! Polls fnDone until it holds or dwMs have passed; its last answer.
template <typename TDone>
bool WaitUntil(TDone fnDone, DWORD dwMs)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwMs;
    while (!fnDone())
    {
        if (::GetTickCount64() >= ullEnd)
            return fnDone();
        ::Sleep(20);
    }
    return true;
}

struct CSpelling
{
    std::string strWhat;
    std::wstring strHolderFolder; // how the other holder spells the folder
    std::wstring strExclset;      // how the set spells exclset's path
};

// Held through one spelling, the lock keeps out a set through another: the
// set waits its bound, says so and writes nothing; once the holder lets go,
// the same set goes through.
void ExpectOneLock(const CHostFolder& host, const CSpelling& spelling)
{
    SCOPED_TRACE(spelling.strWhat);
    host.SetLists({}, {}, {});
    EXCLHOST_SET_OPTIONS options = Options();
    options.dwLockTimeoutMs = 300;
    {
        const CUniqueFileHandle hHeld = HoldSetLock(spelling.strHolderFolder);
        ASSERT_TRUE(hHeld) << ::GetLastError();
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(spelling.strExclset.c_str(), L"N", FALSE, &options, &result),
                  EXCLHOST_E_LOCK_TIMEOUT);
        EXPECT_EQ(result.dwExitCode, Contract::kExitNotRun);
        EXPECT_FALSE(FileExists(host.NameFile()));
        EXPECT_TRUE(host.Standin().Log().empty()) << "exclset ran while the lock was held";
    }
    EXPECT_EQ(ExclHostSetFirewall(spelling.strExclset.c_str(), L"N", FALSE, &options, nullptr), S_OK);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"N"});
}

//! A drive letter for a folder (what subst makes), removed with the holder.
class CSubstDrive
{
public:
    explicit CSubstDrive(const std::wstring& strFolder) : m_strFolder(strFolder)
    {
        const DWORD dwDrives = ::GetLogicalDrives();
        for (wchar_t ch = L'Y'; ch >= L'D' && m_strDrive.empty(); --ch)
        {
            const std::wstring strDrive = std::wstring(1, ch) + L":";
            if (!(dwDrives & (1u << (ch - L'A'))) && ::DefineDosDeviceW(0, strDrive.c_str(), strFolder.c_str()))
                m_strDrive = strDrive;
        }
    }
    ~CSubstDrive()
    {
        if (!m_strDrive.empty())
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, m_strDrive.c_str(),
                               m_strFolder.c_str()); // a test's drive letter: nothing to do if it stays
    }
    CSubstDrive(const CSubstDrive&) = delete;
    CSubstDrive& operator=(const CSubstDrive&) = delete;

    //! "X:", or empty when no letter could be defined.
    const std::wstring& Drive() const { return m_strDrive; }

private:
    std::wstring m_strFolder;
    std::wstring m_strDrive;
};

bool Reaches(const std::wstring& strFolder)
{
    return ::GetFileAttributesW((strFolder + L"\\exclset.exe").c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

// Spellings of the folder that a path can carry: the lock is the file itself,
// so there is one lock whichever is used on either side.
TEST(ExclhostSetTest, OneLockPerFolderWhateverItsSpelling)
{
    CHostFolder host;
    const std::wstring strFolder = host.Scratch().Path();
    std::wstring strOther = strFolder;
    for (wchar_t& ch : strOther)
        ch = ch == L'\\' ? L'/' : static_cast<wchar_t>(::towupper(ch));
    wchar_t szShort[MAX_PATH] = {};
    const DWORD cchShort = ::GetShortPathNameW(strFolder.c_str(), szShort, MAX_PATH);
    ASSERT_TRUE(cchShort > 0 && cchShort < MAX_PATH) << ::GetLastError();
    const std::wstring strShort(szShort, cchShort);
    const CSpelling kCases[] = {
        {"as given", strFolder, host.Exclset()},
        {"upper case, slashes, a trailing slash", strOther + L"/", host.Exclset()},
        {"\\\\?\\ in front", L"\\\\?\\" + strFolder, host.Exclset()},
        {"short names", strShort, host.Exclset()},
        {"exclset by its short names", strFolder, strShort + L"\\exclset.exe"},
    };
    for (const auto& c : kCases)
        ExpectOneLock(host, c);
}

// The spellings that other names for the folder give: a drive letter made for
// it (subst) and the administrative share (UNC).
TEST(ExclhostSetTest, OneLockPerFolderThroughSubstAndUnc)
{
    CHostFolder host;
    const std::wstring strFolder = host.Scratch().Path();
    std::vector<CSpelling> cases;
    const CSubstDrive subst(strFolder);
    if (!subst.Drive().empty() && Reaches(subst.Drive()))
    {
        cases.push_back({"held through subst", subst.Drive(), host.Exclset()});
        cases.push_back({"exclset through subst", strFolder, subst.Drive() + L"\\exclset.exe"});
    }
    if (strFolder.size() > 3 && strFolder[1] == L':')
    {
        const std::wstring strUnc = L"\\\\localhost\\" + strFolder.substr(0, 1) + L"$" + strFolder.substr(2);
        if (Reaches(strUnc))
            cases.push_back({"held through the administrative share", strUnc, host.Exclset()});
    }
    if (cases.empty())
        GTEST_SKIP() << "neither a subst drive nor the administrative share reaches the folder here (Wine "
                        "defines the drive letter but opens no file through it, and has no shares)";
    for (const auto& c : cases)
        ExpectOneLock(host, c);
}

enum class EFirstLetsGo
{
    TimesOut, // its set returns EXCLHOST_E_SET_TIMEOUT
    IsKilled, // its process is ended from outside
};

struct CFirstHostCase
{
    const char* pszWhat;
    EFirstLetsGo how;
};

// The first host lets go while its exclset, held up in its firewall work,
// still runs. A second host's set on the same folder waits for that exclset
// to end: each run acts on its own name, and the empty name arrives nowhere.
TEST(ExclhostSetTest, ASecondHostWaitsForTheFirstHostsExclset)
{
    const CFirstHostCase kCases[] = {
        {"the first set timed out", EFirstLetsGo::TimesOut},
        {"the first host was killed", EFirstLetsGo::IsKilled},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({L"Home Wi-Fi"}, {L"Home Wi-Fi"}, {L"D"});
        CChildProcess first;
        CChildProcess second;
        {
            CStandinHold hold(host.Standin());
            if (c.how == EFirstLetsGo::TimesOut)
            {
                EXCLHOST_SET_OPTIONS options = Options(500);
                EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
                EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"Office LAN", FALSE, &options, &result),
                          EXCLHOST_E_SET_TIMEOUT);
                EXPECT_EQ(result.dwExitCode, static_cast<DWORD>(STILL_ACTIVE));
            }
            else
            {
                ASSERT_TRUE(first.Start(host.Exclctl(), L"exclctl off \"Office LAN\""));
                // Killed once its exclset has taken the name.
                ASSERT_TRUE(WaitUntil([&] { return host.RunningExclsets() == 1 && !FileExists(host.NameFile()); },
                                      20000));
                first.Kill();
            }
            ASSERT_EQ(host.RunningExclsets(), 1u);
            ASSERT_TRUE(second.Start(host.Exclctl(), L"exclctl on \"Home Wi-Fi\""));
            // What must not happen has no event to wait for: the second run
            // may not appear while the first is held, so the test watches
            // for it for a while.
            EXPECT_FALSE(WaitUntil([&] { return host.RunningExclsets() > 1; }, 3000)) << "two runs at once";
            EXPECT_EQ(second.Wait(0), kNoExit) << "the second set did not wait";
        }
        EXPECT_EQ(second.Wait(), 0u);
        EXPECT_TRUE(WaitUntil([&] { return host.RunningExclsets() == 0; }, 20000));
        for (long lProfile : {4L, 2L})
        {
            EXPECT_EQ(host.Names(lProfile), std::vector<std::wstring>{L"Office LAN"})
                << "profile " << lProfile << ": " << Utf8(Standin::Render(host.Standin().State().ListOf(lProfile)));
        }
        EXPECT_EQ(host.Names(1), std::vector<std::wstring>{L"D"});
    }
}

// The run holds the lock and nothing else of the host's: an inheritable
// handle the host holds for its own ends stays the host's alone.
TEST(ExclhostSetTest, TheRunHoldsTheLockAndNothingElse)
{
    CHostFolder host;
    ASSERT_TRUE(CopyProgram(kFakeExclsetPath, host.Exclset()));
    const std::wstring strOwn = host.Scratch().File(L"host's own.file");
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    CUniqueFileHandle hOwn(::CreateFileW(strOwn.c_str(), GENERIC_READ, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
    ASSERT_TRUE(hOwn) << ::GetLastError();
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"hang");
    EXCLHOST_SET_OPTIONS options = Options(300);
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_SET_TIMEOUT);
    ASSERT_EQ(host.RunningExclsets(), 1u);
    hOwn.Reset();
    const CUniqueFileHandle hLock = HoldSetLock(host.Scratch().Path());
    EXPECT_FALSE(hLock) << "the running exclset does not hold the lock";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    const CUniqueFileHandle hOwnAgain(
        ::CreateFileW(strOwn.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(hOwnAgain) << "exclset inherited a handle of the host's: " << ::GetLastError();
    // The scratch folder can go only once the hanging fake has ended.
    EXPECT_TRUE(WaitUntil([&] { return host.RunningExclsets() == 0; }, 20000));
}

namespace
{
EXCLHOST_ERROR_INFO LastErrorInfo()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    return info;
}

//! The image a running process runs, "" when it ended or cannot be read.
std::wstring ImageOf(DWORD dwProcessId)
{
    const CUniqueHandle hProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcessId));
    wchar_t szPath[MAX_PATH] = {};
    DWORD cch = MAX_PATH;
    DWORD dwExit = 0;
    if (!hProcess || !::QueryFullProcessImageNameW(hProcess.Get(), 0, szPath, &cch) ||
        !::GetExitCodeProcess(hProcess.Get(), &dwExit) || dwExit != STILL_ACTIVE)
        return std::wstring();
    return std::wstring(szPath, cch);
}
} // namespace

// The exclset a set left running is named by the error record, and so is the
// same run when it still keeps the next set out.
TEST(ExclhostSetTest, TheErrorRecordNamesTheExclsetLeftRunning)
{
    CHostFolder host;
    ASSERT_TRUE(CopyProgram(kFakeExclsetPath, host.Exclset()));
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"hang");
    EXCLHOST_SET_OPTIONS options = Options(300);
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_SET_TIMEOUT);
    const EXCLHOST_ERROR_INFO leftRunning = LastErrorInfo();
    ASSERT_NE(leftRunning.dwProcessId, 0u);
    EXPECT_EQ(::CompareStringOrdinal(ImageOf(leftRunning.dwProcessId).c_str(), -1, host.Exclset().c_str(), -1, TRUE),
              CSTR_EQUAL);
    EXPECT_EQ(std::wstring(leftRunning.szDetail), host.Exclset());

    options.dwLockTimeoutMs = 300;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_LOCK_TIMEOUT);
    const EXCLHOST_ERROR_INFO lockHeld = LastErrorInfo();
    EXPECT_EQ(lockHeld.dwProcessId, leftRunning.dwProcessId);
    // The scratch folder can go only once the hanging fake has ended.
    EXPECT_TRUE(WaitUntil([&] { return host.RunningExclsets() == 0; }, 20000));

    // A lock held by no exclset names none.
    const CUniqueFileHandle hHeld = HoldSetLock(host.Scratch().Path());
    ASSERT_TRUE(hHeld);
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), EXCLHOST_E_LOCK_TIMEOUT);
    EXPECT_EQ(LastErrorInfo().dwProcessId, 0u);
}

namespace
{
//! Starts children with handle inheritance on, as system() or a framework
//! would, back to back until Stop(); each lives until the holder ends it.
class CInheritingStarter
{
public:
    explicit CInheritingStarter(const std::wstring& strImage)
        : m_thread([this, strImage] {
              while (!m_fStop)
              {
                  STARTUPINFOW si = {};
                  si.cb = sizeof(si);
                  PROCESS_INFORMATION pi = {};
                  if (!CreateChild(strImage, L"child", std::wstring(), DETACHED_PROCESS, TRUE, &si, &pi))
                      continue; // a start that fails passes nothing on
                  ::CloseHandle(pi.hThread);
                  m_children.emplace_back(pi.hProcess);
              }
          })
    {
    }
    ~CInheritingStarter()
    {
        Stop();
        for (const auto& hChild : m_children)
        {
            ::TerminateProcess(hChild.Get(), 1);
            ::WaitForSingleObject(hChild.Get(), 10000);
        }
    }
    CInheritingStarter(const CInheritingStarter&) = delete;
    CInheritingStarter& operator=(const CInheritingStarter&) = delete;

    //! How many children were started.
    size_t Stop()
    {
        m_fStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_children.size();
    }

private:
    std::atomic<bool> m_fStop{false};
    std::vector<CUniqueHandle> m_children; // the thread's until Stop
    std::thread m_thread;
};
} // namespace

// Another thread of the host starts inheriting children all through the set:
// none of them may get the lock, or it outlives the set's exclset and keeps
// every later set out.
TEST(ExclhostSetTest, AChildStartedMeanwhileNeverGetsTheLock)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    // Children that live on until the round ends them.
    CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"hang");
    constexpr int kRounds = 40;
    size_t cChildren = 0;
    for (int iRound = 0; iRound < kRounds; ++iRound)
    {
        SCOPED_TRACE(iRound);
        CInheritingStarter starter(kFakeExclsetPath);
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", iRound % 2 == 0 ? FALSE : TRUE, nullptr, nullptr),
                  S_OK);
        cChildren += starter.Stop();
        // exclset has ended: nothing but a child could hold the lock now.
        const CUniqueFileHandle hLock = HoldSetLock(host.Scratch().Path());
        ASSERT_TRUE(hLock) << "a child started during the set holds the lock (error " << ::GetLastError() << ")";
    }
    EXPECT_GT(cChildren, static_cast<size_t>(kRounds)) << "the sets met few inheriting starts";
}

// Two installations (two exclset folders, each with its own lock file) set
// two names at once: the lists are the machine's, so both names arrive, and
// each run's report of "added" is true afterwards, round after round.
TEST(ExclhostSetTest, TwoFoldersAtOnceBothArrive)
{
    CHostFolder host;
    const std::wstring strSecond = host.Scratch().File(L"second");
    ASSERT_TRUE(::CreateDirectoryW(strSecond.c_str(), nullptr)) << ::GetLastError();
    const std::wstring strSecondExclctl = strSecond + L"\\exclctl.exe";
    ASSERT_TRUE(CopyProgram(host.Exclset(), strSecond + L"\\exclset.exe"));
    ASSERT_TRUE(CopyProgram(host.Exclctl(), strSecondExclctl));
    constexpr int kRounds = 20;
    int cLost = 0;
    for (int iRound = 0; iRound < kRounds; ++iRound)
    {
        SCOPED_TRACE(iRound);
        host.SetLists({}, {}, {});
        const wchar_t* const kNames[2] = {L"Office LAN", L"Home Wi-Fi"};
        CCaptured runs[2];
        std::thread second([&] { runs[1] = RunCaptured(strSecondExclctl, L"--json off \"Home Wi-Fi\""); });
        runs[0] = RunCaptured(host.Exclctl(), L"--json off \"Office LAN\"");
        second.join();
        for (long lProfile : {4L, 2L})
        {
            const auto names = host.Names(lProfile);
            const bool fBoth = names.size() == 2 && Holds(names, kNames[0]) && Holds(names, kNames[1]);
            cLost += !fBoth;
            EXPECT_TRUE(fBoth) << "profile " << lProfile << ": "
                               << Utf8(Standin::Render(host.Standin().State().ListOf(lProfile)));
        }
        for (const auto& run : runs)
        {
            EXPECT_EQ(run.dwExit, 0u) << run.strOut << run.strErr;
            // Each report said "added" for public and private: true only if
            // the name is still there.
            EXPECT_NE(run.strOut.find("{\"profile\":\"public\",\"type\":4,\"change\":\"added\""), std::string::npos)
                << run.strOut;
            EXPECT_NE(run.strOut.find("{\"profile\":\"private\",\"type\":2,\"change\":\"added\""), std::string::npos)
                << run.strOut;
        }
    }
    EXPECT_EQ(cLost, 0);
}

namespace
{
//! The file-size limit, in bytes, that the run of this program was started
//! under (EXCLFW_TEST_FILE_SIZE_LIMIT); 0 when none.
DWORD FileSizeLimit()
{
    wchar_t sz[16] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"EXCLFW_TEST_FILE_SIZE_LIMIT", sz, ARRAYSIZE(sz));
    return cch > 0 && cch < ARRAYSIZE(sz) ? static_cast<DWORD>(std::wcstoul(sz, nullptr, 10)) : 0;
}
} // namespace

// The name file's write fails part-way, as on a full volume: the set is a
// start failure, and neither the name file with the bytes that were written
// nor the temporary file is left for a later exclset to take as a cut-off
// name. The limit is the process's own (ctest starts this case under
// prlimit --fsize), which stops any file of it, the name's included, at that
// size.
TEST(ExclhostSetTest, ANameFileWriteThatFailsPartWayLeavesNoFile)
{
    const DWORD cbLimit = FileSizeLimit();
    if (cbLimit == 0)
        GTEST_SKIP() << "needs a file-size limit on this process (its ctest case under prlimit sets "
                        "EXCLFW_TEST_FILE_SIZE_LIMIT); Windows has none to set";
    const CScratchDir scratch;
    // exclset never starts, but the set reads its version resource before the
    // name file: a hard link to it writes no byte, which the limit would stop.
    const std::wstring strExclset = scratch.File(L"exclset.exe");
    ASSERT_TRUE(::CreateHardLinkW(strExclset.c_str(), kExclsetPath, nullptr)) << ::GetLastError();
    const std::wstring strName(254, L'a');
    ASSERT_GT(strName.size(), cbLimit) << "the limit must cut the name";
    const EXCLHOST_SET_OPTIONS options = Options();
    EXPECT_EQ(ExclHostSetFirewall(strExclset.c_str(), strName.c_str(), FALSE, &options, nullptr),
              EXCLHOST_E_START_FAILED);
    EXPECT_NE(LastWin32Error(), 0u);
    EXPECT_FALSE(FileExists(scratch.File(Contract::kNameFileName))) << "a cut-off name file was left";
    WIN32_FIND_DATAW found = {};
    const HANDLE hFind = ::FindFirstFileW(scratch.File(L"*.tmp").c_str(), &found);
    EXPECT_EQ(hFind, INVALID_HANDLE_VALUE) << "a temporary file was left";
    if (hFind != INVALID_HANDLE_VALUE)
        ::FindClose(hFind);
}
