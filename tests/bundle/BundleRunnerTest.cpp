// The bundle's runner itself, on a small bundle of its own in a scratch
// folder (testrun, kit_test and the stand-in): a failing test fails the run
// and is named, so does a filter that matches nothing; a skipped test is
// named with its reason; a run ended half-way leaves the registration to the
// next start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturedRun.h"
#include "ChildProcess.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
// Bounds that catch a hang: a run of one kit test takes a few seconds.
constexpr DWORD kRunTimeoutMs = 180000;
constexpr DWORD kRegisteredTimeoutMs = 120000;
constexpr wchar_t kServerKey[] =
    L"Software\\Classes\\CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}\\InprocServer32";

struct CRegistration
{
    std::wstring strServer;
    std::wstring strModel;
    bool operator==(const CRegistration& other) const
    {
        return strServer == other.strServer && strModel == other.strModel;
    }
};

std::wstring RegistryText(HKEY hRoot, const wchar_t* pszValue)
{
    wchar_t sz[1024];
    DWORD cb = sizeof(sz);
    if (::RegGetValueW(hRoot, kServerKey, pszValue, RRF_RT_REG_SZ, nullptr, sz, &cb) != ERROR_SUCCESS)
        return L"<none>";
    return sz;
}

//! The class's registration, per user and for the machine: the runner may
//! use either.
struct CRegistrations
{
    CRegistration perUser;
    CRegistration machine;
    bool operator==(const CRegistrations& other) const
    {
        return perUser == other.perUser && machine == other.machine;
    }
    bool Names(const std::wstring& strServer) const
    {
        return perUser.strServer == strServer || machine.strServer == strServer;
    }
};

CRegistrations Registrations()
{
    return {{RegistryText(HKEY_CURRENT_USER, nullptr), RegistryText(HKEY_CURRENT_USER, L"ThreadingModel")},
            {RegistryText(HKEY_LOCAL_MACHINE, nullptr), RegistryText(HKEY_LOCAL_MACHINE, L"ThreadingModel")}};
}

//! Lets the waiting kit test end when the test leaves, however it leaves:
//! it holds the standard handles that ctest waits for.
class CEndEvent
{
public:
    CEndEvent() : m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, L"Local\\exclfw-runner-selftest-end")) {}
    ~CEndEvent()
    {
        if (m_hEvent)
            ::SetEvent(m_hEvent.Get()); // the waiting test's own bound covers a failure
    }
    CEndEvent(const CEndEvent&) = delete;
    CEndEvent& operator=(const CEndEvent&) = delete;
    bool IsValid() const { return m_hEvent.IsValid(); }

private:
    CUniqueHandle m_hEvent;
};

std::string Narrow(const std::wstring& str)
{
    return std::string(str.begin(), str.end());
}

std::string LastLine(const std::string& strOutput)
{
    std::string str = strOutput;
    while (!str.empty() && (str.back() == '\n' || str.back() == '\r'))
        str.pop_back();
    return str.substr(str.find_last_of('\n') + 1);
}

class BundleRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(::CreateDirectoryW(m_strBin.c_str(), nullptr));
        for (const wchar_t* pszFile : {L"testrun.exe", L"kit_test.exe", L"kit_fault_target.exe", L"fwstandin.dll"})
            ASSERT_TRUE(CopyProgram(TestProgramFolder() + L"\\" + pszFile, m_strBin + L"\\" + pszFile))
                << Narrow(pszFile);
        ASSERT_TRUE(WriteBytes(m_strBin + L"\\test-programs.txt", "kit_test\n"));
    }

    // Whatever became of the test, the prefix's registration is put back
    // before the scratch copy of the stand-in goes.
    void TearDown() override
    {
        if (FileExists(Backup()))
        {
            const CCapturedRun cleanup = RunCaptured(Runner(), L"testrun --cleanup", m_scratch.Path(),
                                                     m_scratch.File(L"teardown.out"), kRunTimeoutMs);
            EXPECT_EQ(cleanup.dwExit, 0u) << cleanup.strOutput;
        }
    }

    std::wstring Runner() const { return m_strBin + L"\\testrun.exe"; }
    std::wstring Backup() const { return m_scratch.File(L"standin-registration.backup"); }

    CScratchDir m_scratch;
    const std::wstring m_strBin = m_scratch.File(L"bin");
    // The two tests of kit_test that only these tests run.
    CScopedEnvironment m_disabled{L"GTEST_ALSO_RUN_DISABLED_TESTS", L"1"};
};
} // namespace

TEST_F(BundleRunnerTest, FailingTestFailsTheRunAndIsNamed)
{
    const CRegistrations before = Registrations();
    const CCapturedRun run = RunCaptured(Runner(), L"testrun --filter KitRunnerSelfTest.DISABLED_FailsOnPurpose",
                                         m_scratch.Path(), m_scratch.File(L"run.out"), kRunTimeoutMs);
    EXPECT_EQ(run.dwExit, 1u) << run.strOutput;
    EXPECT_NE(run.strOutput.find("FAILED kit_test: KitRunnerSelfTest.DISABLED_FailsOnPurpose"), std::string::npos)
        << run.strOutput;
    EXPECT_NE(run.strOutput.find("failed on purpose"), std::string::npos) << run.strOutput;
    EXPECT_EQ(LastLine(run.strOutput), "0 passed, 1 failed, 0 skipped");
    EXPECT_TRUE(Registrations() == before);
    EXPECT_FALSE(FileExists(Backup()));
}

TEST_F(BundleRunnerTest, RunEndedHalfWayIsUndoneByTheNextStart)
{
    const CRegistrations before = Registrations();
    // Created first, so that the waiting test opens this one.
    const CEndEvent end;
    ASSERT_TRUE(end.IsValid());
    CUniqueHandle hWaiting(::CreateEventW(nullptr, TRUE, FALSE, L"Local\\exclfw-runner-selftest-waiting"));
    ASSERT_TRUE(hWaiting.IsValid());
    CChildProcess runner;
    ASSERT_TRUE(
        runner.Start(Runner(), L"testrun --filter KitRunnerSelfTest.DISABLED_WaitsUntilEnded", m_scratch.Path()));

    // Half-way: the stand-in registered and a test program running.
    ASSERT_EQ(::WaitForSingleObject(hWaiting.Get(), kRegisteredTimeoutMs), WAIT_OBJECT_0)
        << "the runner never started the waiting test";
    EXPECT_TRUE(Registrations().Names(m_strBin + L"\\fwstandin.dll")) << "the stand-in is not registered";
    // Ended as a killed run ends: no chance to put anything back.
    runner.Kill();
    EXPECT_TRUE(FileExists(Backup()));

    const CCapturedRun cleanup =
        RunCaptured(Runner(), L"testrun --cleanup", m_scratch.Path(), m_scratch.File(L"cleanup.out"), kRunTimeoutMs);
    EXPECT_EQ(cleanup.dwExit, 0u) << cleanup.strOutput;
    EXPECT_NE(cleanup.strOutput.find("put back"), std::string::npos) << cleanup.strOutput;
    EXPECT_TRUE(Registrations() == before);
    EXPECT_FALSE(FileExists(Backup()));
}

// What the summary says of a run that checked nothing, and of a skipped
// test, in the lines before the last and in the last. The stand-in's check
// says what it does (under Wine it falls back to the machine's classes) and
// never that the object "is not the stand-in" on a run that went on.

namespace
{
struct CSummaryCase
{
    const char* pszName;
    const wchar_t* pszFilter;
    DWORD dwExit;
    const char* pszSaid;
    const char* pszLastLine;
};

const CSummaryCase kSummaryCases[] = {
    {"NoTestMatched", L"NoSuchSuite.NoSuchTest", 1u, nullptr,
     "0 passed, 0 failed, 0 skipped: no test matched the filter \"NoSuchSuite.NoSuchTest\""},
    {"SkippedTestNamedWithItsReason", L"KitRunnerSelfTest.DISABLED_SkipsOnPurpose", 0u,
     "SKIPPED kit_test: KitRunnerSelfTest.DISABLED_SkipsOnPurpose: skipped on purpose for the runner's test",
     "0 passed, 0 failed, 1 skipped"},
};

void PrintTo(const CSummaryCase& c, std::ostream* pos)
{
    *pos << c.pszName;
}

class BundleRunnerSummaryTest : public BundleRunnerTest, public ::testing::WithParamInterface<CSummaryCase>
{
};
} // namespace

TEST_P(BundleRunnerSummaryTest, SaysWhatRanAndFailsARunThatCheckedNothing)
{
    const CRegistrations before = Registrations();
    const CCapturedRun run = RunCaptured(Runner(), std::wstring(L"testrun --filter ") + GetParam().pszFilter,
                                         m_scratch.Path(), m_scratch.File(L"run.out"), kRunTimeoutMs);
    EXPECT_EQ(run.dwExit, GetParam().dwExit) << run.strOutput;
    if (GetParam().pszSaid)
    {
        EXPECT_NE(run.strOutput.find(GetParam().pszSaid), std::string::npos) << run.strOutput;
    }
    EXPECT_EQ(LastLine(run.strOutput), GetParam().pszLastLine);
    EXPECT_EQ(run.strOutput.find("not the stand-in"), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("and checked: CoCreateInstance returns it"), std::string::npos) << run.strOutput;
    EXPECT_TRUE(Registrations() == before);
    EXPECT_FALSE(FileExists(Backup()));
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleRunnerSummaryTest, ::testing::ValuesIn(kSummaryCases));
