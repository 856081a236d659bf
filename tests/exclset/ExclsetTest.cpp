// The set tool end to end, started as the host starts it, against the
// firewall policy stand-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExclsetRun.h"
#include "Scratch.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
constexpr long kPublic = 4;
constexpr long kPrivate = 2;
constexpr long kDomain = 1;

std::wstring R(const Standin::CList& list)
{
    return Standin::Render(list);
}

bool StartsWith(const std::wstring& str, const std::wstring& strPrefix)
{
    return str.compare(0, strPrefix.size(), strPrefix) == 0;
}

size_t CountCalls(const std::vector<std::wstring>& log, const std::wstring& strCall)
{
    size_t c = 0;
    for (const auto& strLine : log)
        c += StartsWith(strLine, strCall + L" ");
    return c;
}

// Public lists N, private lists nothing: "on" empties public, "off" fills private.
Standin::CState PublicListsN()
{
    Standin::CState state;
    state.lMask = kPublic | kPrivate;
    state.ListOf(kPublic) = Names({L"N"});
    state.ListOf(kPrivate) = Names({});
    state.ListOf(kDomain) = Names({L"D"});
    return state;
}

struct CTokenCase
{
    const wchar_t* pszToken;
    bool fOn;
};

const CTokenCase kTokens[] = {
    {L"1", true},    {L"-1", true},  {L"7", true},    {L"1abc", true},
    {L"+3", true},   {L"0", false},  {L"abc", false}, {L"0x1", false}, {L"-0", false},
    {L"00", false},
};

TEST(ExclsetTest, TheTokenAloneSelectsOnOrOff)
{
    for (const CTokenCase& c : kTokens)
    {
        SCOPED_TRACE(testing::Message() << "token [" << std::string(c.pszToken, c.pszToken + wcslen(c.pszToken)) << "]");
        CExclsetRun run;
        run.SetState(PublicListsN());
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(c.pszToken), 0u);
        EXPECT_FALSE(FileExists(run.NameFilePath()));
        const Standin::CState after = run.State();
        EXPECT_EQ(R(after.ListOf(kPublic)), c.fOn ? R(Names({})) : R(Names({L"N"})));
        EXPECT_EQ(R(after.ListOf(kPrivate)), c.fOn ? R(Names({})) : R(Names({L"N"})));
        EXPECT_EQ(R(after.ListOf(kDomain)), R(Names({L"D"}))) << "a profile that is not current";
    }
}

TEST(ExclsetTest, MoreThanOneArgumentTouchesNothing)
{
    for (const wchar_t* pszCommandLine : {L"exclset.exe 1", L"1 1", L"0 0"})
    {
        CExclsetRun run;
        run.SetState(PublicListsN());
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(pszCommandLine), 1u);
        std::string strLeft;
        EXPECT_TRUE(ReadBytes(run.NameFilePath(), &strLeft));
        EXPECT_EQ(strLeft, "N");
        EXPECT_TRUE(run.Log().empty()) << "no policy object may be created";
    }
}

TEST(ExclsetTest, TheProgramPathAloneReadsAsModeZero)
{
    CExclsetRun run;
    run.SetState(PublicListsN());
    ASSERT_TRUE(run.WriteNameFile("N"));
    EXPECT_EQ(run.Run(L"\"" + run.ProgramPath() + L"\""), 0u);
    EXPECT_EQ(R(run.State().ListOf(kPrivate)), R(Names({L"N"})));
}

struct CNameCase
{
    const char* pszWhat;
    std::string strFile;
    std::wstring strName;
};

const CNameCase kNames[] = {
    {"no line end", "Office LAN", L"Office LAN"},
    {"CR LF arrives as LF and is kept", "Office LAN\r\nsecond line\r\n", L"Office LAN\n"},
    {"LF is kept", "Office LAN\nsecond", L"Office LAN\n"},
    {"a lone CR stays", "a\rb", L"a\rb"},
    {"a line end alone", "\r\n", L"\n"},
    {"blanks are not trimmed", "  x  ", L"  x  "},
    {"a zero byte ends the name", std::string("ab\0cd\n", 6), L"ab"},
    {"a zero byte first gives the empty name", std::string("\0ab", 3), L""},
    {"empty file", "", L""},
    {"bytes above 127 are code page 1252", "caf\xe9 \x80", L"caf\u00e9 \u20ac"},
    {"300 bytes: the first 254", std::string(300, 'x'), std::wstring(254, L'x')},
    {"254 bytes and LF: the 254 bytes", std::string(254, 'y') + "\nz", std::wstring(254, L'y')},
    {"253 bytes and LF: LF kept", std::string(253, 'y') + "\n", std::wstring(253, L'y') + L"\n"},
    {"253 bytes and CR LF: LF kept", std::string(253, 'y') + "\r\n", std::wstring(253, L'y') + L"\n"},
};

TEST(ExclsetTest, TheFirstLineOfTheNameFileIsTheName)
{
    for (const CNameCase& c : kNames)
    {
        SCOPED_TRACE(c.pszWhat);
        CExclsetRun run;
        Standin::CState state;
        state.lMask = kPublic;
        run.SetState(state);
        ASSERT_TRUE(run.WriteNameFile(c.strFile));
        EXPECT_EQ(run.Run(L"0"), 0u);
        EXPECT_FALSE(FileExists(run.NameFilePath())) << "the file is consumed";
        EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({c.strName})));
    }
}

TEST(ExclsetTest, WithoutANameFileTheEmptyNameIsTurned)
{
    CExclsetRun run;
    Standin::CState state;
    state.lMask = kPublic;
    state.ListOf(kPublic) = Names({L"A"});
    run.SetState(state);
    EXPECT_EQ(run.Run(L"0"), 0u);
    EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({L"A", L""})));
}

TEST(ExclsetTest, ANameFileThatCannotBeOpenedForWritingStays)
{
    CExclsetRun run;
    Standin::CState state;
    state.lMask = kPublic;
    run.SetState(state);
    ASSERT_TRUE(run.WriteNameFile("N"));
    {
        // Held open by another process without sharing.
        CUniqueFileHandle hHeld(::CreateFileW(run.NameFilePath().c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(hHeld.IsValid());
        EXPECT_EQ(run.Run(L"0"), 0u);
    }
    std::string strLeft;
    EXPECT_TRUE(ReadBytes(run.NameFilePath(), &strLeft));
    EXPECT_EQ(strLeft, "N");
    EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({L""})));
}

std::wstring UnixPath(const std::wstring& strWindowsPath)
{
    std::wstring str = strWindowsPath.substr(2); // the tests live on Z:, the root
    for (wchar_t& ch : str)
        ch = ch == L'\\' ? L'/' : ch;
    return str;
}

bool CanOpenForWriting(const std::wstring& strPath)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return hFile.IsValid();
}

// Runs chattr on the file (Wine starts Unix programs too, but their process
// handle cannot be waited on) and waits until the file shows the change.
bool Chattr(const std::wstring& strPath, const wchar_t* pszChange, bool fWritableAfter)
{
    CChildProcess chattr;
    if (!chattr.Start(L"Z:\\usr\\bin\\chattr",
                      std::wstring(L"chattr ") + pszChange + L" \"" + UnixPath(strPath) + L"\""))
        return false;
    for (int i = 0; i < 100; ++i)
    {
        if (CanOpenForWriting(strPath) == fWritableAfter)
            return true;
        ::Sleep(20);
    }
    return false;
}

// An immutable file: even root cannot open it for writing. Made mutable again
// on the way out, or the scratch folder could never be removed.
class CImmutableFile
{
public:
    explicit CImmutableFile(const std::wstring& strPath)
        : m_strPath(strPath), m_fSet(Chattr(strPath, L"+i", false))
    {
    }
    ~CImmutableFile()
    {
        if (m_fSet)
        {
            EXPECT_TRUE(Chattr(m_strPath, L"-i", true)) << "the name file is left immutable";
        }
    }
    bool IsSet() const { return m_fSet; }

private:
    std::wstring m_strPath;
    bool m_fSet;
};

TEST(ExclsetTest, AReadOnlyNameFileIsTreatedAsNoFile)
{
    CExclsetRun run;
    Standin::CState state;
    state.lMask = kPublic;
    run.SetState(state);
    ASSERT_TRUE(run.WriteNameFile("N"));
    CImmutableFile immutable(run.NameFilePath());
    if (!immutable.IsSet())
        GTEST_SKIP() << "chattr +i is not available on this file system";
    EXPECT_EQ(run.Run(L"0"), 0u);
    std::string strLeft;
    EXPECT_TRUE(ReadBytes(run.NameFilePath(), &strLeft));
    EXPECT_EQ(strLeft, "N");
    EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({L""})));
}

// The program's folder padded so that a path reaches a given length.
std::wstring PaddedFolder(const CScratchDir& probe, size_t cchProgramDir)
{
    const size_t cchBase = probe.Path().size() + 1;
    return std::wstring(cchProgramDir > cchBase ? cchProgramDir - cchBase : 1, L'p');
}

struct CPathCase
{
    const char* pszWhat;
    size_t cchProgramDir; // the folder's full path length
    DWORD dwExit;
    bool fConsumed;
};

// "\connect name.dat" adds 17 characters to the folder, "\exclset.exe" 12.
const CPathCase kPaths[] = {
    {"name file path of 254 characters fits", 237, 0, true},
    {"name file path of 255 does not", 238, 1, false},
    {"program path of 255 is cut by the platform", 243, 1, false},
    {"program path of 258", 246, 1, false},
};

TEST(ExclsetTest, PathsThatDoNotFitTouchNothing)
{
    for (const CPathCase& c : kPaths)
    {
        SCOPED_TRACE(c.pszWhat);
        std::wstring strSubdir;
        {
            CScratchDir probe; // same folder name length as the run's own
            strSubdir = PaddedFolder(probe, c.cchProgramDir);
        }
        CExclsetRun run(strSubdir);
        ASSERT_EQ(run.NameFilePath().size() - 17, c.cchProgramDir);
        Standin::CState state;
        state.lMask = kPublic;
        run.SetState(state);
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(L"0"), c.dwExit);
        EXPECT_EQ(!FileExists(run.NameFilePath()), c.fConsumed);
        if (c.fConsumed)
        {
            EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({L"N"})));
        }
        else
        {
            EXPECT_TRUE(run.Log().empty());
        }
    }
}

Standin::CFault Fault(Standin::ECall call, long lProfile, HRESULT hr, unsigned cSkip = 0)
{
    Standin::CFault fault;
    fault.call = call;
    fault.lProfile = lProfile;
    fault.hr = hr;
    fault.cSkip = cSkip;
    return fault;
}

struct CFailureCase
{
    const char* pszWhat;
    long lMask;
    std::vector<Standin::CFault> faults;
    DWORD dwExit;
    std::wstring strPublicAfter;  // rendered
    std::wstring strPrivateAfter; // rendered
};

const std::wstring kUntouched = L"untouched";

const CFailureCase kFailures[] = {
    {"no current profile is a success", 0, {}, 0, kUntouched, kUntouched},
    {"both current profiles turned", kPublic | kPrivate, {}, 0, L"N", L"N"},
    {"the policy object cannot be created", kPublic | kPrivate,
     {Fault(Standin::ECall::Create, 0, E_ACCESSDENIED)}, 1, kUntouched, kUntouched},
    {"the mask cannot be read", kPublic | kPrivate,
     {Fault(Standin::ECall::Mask, 0, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE))}, 1, kUntouched,
     kUntouched},
    {"public state read fails, private still turned", kPublic | kPrivate,
     {Fault(Standin::ECall::Get, kPublic, E_ACCESSDENIED)}, 1, kUntouched, L"N"},
    {"public rebuild read fails, private still turned", kPublic | kPrivate,
     {Fault(Standin::ECall::Get, kPublic, E_OUTOFMEMORY, 1)}, 1, kUntouched, L"N"},
    {"public write refused, private still written", kPublic | kPrivate,
     {Fault(Standin::ECall::Put, kPublic, E_OUTOFMEMORY)}, 1, kUntouched, L"N"},
    {"private write refused after public written", kPublic | kPrivate,
     {Fault(Standin::ECall::Put, kPrivate, E_ACCESSDENIED)}, 1, L"N", kUntouched},
};

TEST(ExclsetTest, TheExitStatusTellsWhetherEveryProfileWasTurned)
{
    for (const CFailureCase& c : kFailures)
    {
        SCOPED_TRACE(c.pszWhat);
        CExclsetRun run;
        Standin::CState state;
        state.lMask = c.lMask;
        state.ListOf(kPublic) = Names({L"A"});
        state.ListOf(kPrivate) = Names({});
        state.ListOf(kDomain) = Names({L"D"});
        state.faults = c.faults;
        run.SetState(state);
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(L"0"), c.dwExit);
        EXPECT_FALSE(FileExists(run.NameFilePath()));

        const Standin::CState after = run.State();
        EXPECT_EQ(R(after.ListOf(kPublic)),
                  c.strPublicAfter == kUntouched ? R(Names({L"A"})) : R(Names({L"A", L"N"})));
        EXPECT_EQ(R(after.ListOf(kPrivate)),
                  c.strPrivateAfter == kUntouched ? R(Names({})) : R(Names({L"N"})));
        EXPECT_EQ(R(after.ListOf(kDomain)), R(Names({L"D"})));

        const std::vector<std::wstring> log = run.Log();
        ASSERT_FALSE(log.empty());
        EXPECT_TRUE(StartsWith(log.front(), L"create "));
        if (c.faults.empty() || c.faults[0].call != Standin::ECall::Create)
        {
            EXPECT_TRUE(StartsWith(log.back(), L"release ")) << "the policy object is released";
        }
        EXPECT_EQ(CountCalls(log, L"get profile=1"), 0u) << "the domain profile is not current";
    }
}

TEST(ExclsetTest, EveryCallIsMadeFromTheMainSingleThreadedApartment)
{
    CExclsetRun run;
    run.SetState(PublicListsN());
    ASSERT_TRUE(run.WriteNameFile("N"));
    EXPECT_EQ(run.Run(L"0"), 0u);
    const std::vector<std::wstring> log = run.Log();
    ASSERT_GE(log.size(), 4u);
    for (const auto& strLine : log)
        EXPECT_NE(strLine.find(L" apt=MAINSTA"), std::wstring::npos) << std::string(strLine.begin(), strLine.end());
    // public already lists N: one read; private: state read, rebuild read, write.
    EXPECT_EQ(CountCalls(log, L"mask"), 1u);
    EXPECT_EQ(CountCalls(log, L"get"), 3u);
    EXPECT_EQ(CountCalls(log, L"put"), 1u);
    EXPECT_TRUE(StartsWith(log.back(), L"release "));
}
} // namespace
