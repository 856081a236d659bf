// The set tool end to end against the firewall policy stand-in: set as the
// host sets (the host library), and started by hand where a test gives it
// what no host gives (other tokens and command lines, name files the library
// refuses to write, a held or missing file).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "Platform.h"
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
        // Raw: the host library sends only "0" and "1".
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(c.pszToken), 0u);
        EXPECT_FALSE(FileExists(run.NameFilePath()));
        const Standin::CState after = run.State();
        EXPECT_EQ(R(after.ListOf(kPublic)), c.fOn ? R(Names({})) : R(Names({L"N"})));
        EXPECT_EQ(R(after.ListOf(kPrivate)), c.fOn ? R(Names({})) : R(Names({L"N"})));
        EXPECT_EQ(R(after.ListOf(kDomain)), R(Names({L"D"}))) << "a profile that is not current";
    }
}

// The profile mask form is strict: anything else of more than one word is
// refused before the name file is read.
TEST(ExclsetTest, MoreThanOneArgumentTouchesNothingUnlessItIsTheMaskForm)
{
    for (const wchar_t* pszCommandLine : {L"exclset.exe 1", L"exclset.exe 0", L"0 0", L"1 8", L"0 07", L"2 4",
                                          L"00 4", L"1 4 4", L"0 -1", L"0 4x", L"+1 4"})
    {
        SCOPED_TRACE(testing::Message() << std::string(pszCommandLine, pszCommandLine + wcslen(pszCommandLine)));
        CExclsetRun run;
        run.SetState(PublicListsN());
        // Raw: no host gives more than the token.
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(pszCommandLine), 1u);
        std::string strLeft;
        EXPECT_TRUE(ReadBytes(run.NameFilePath(), &strLeft));
        EXPECT_EQ(strLeft, "N");
        EXPECT_TRUE(run.Log().empty()) << "no policy object may be created";
    }
}

struct CMaskCase
{
    const wchar_t* pszCommandLine;
    const wchar_t* pszPublic;  // the public list after the run
    const wchar_t* pszPrivate; // the private list after the run
};

// Public lists N, private nothing, domain (not current) D: only the current
// profiles inside the mask are touched, and only they are read.
const CMaskCase kMasks[] = {
    {L"0 2", L"N", L"N"},   // off within private
    {L"0 4", L"N", L""},    // off within public: already so
    {L"1 2", L"N", L""},    // on within private: nothing to take out
    {L"1 4", L"", L""},     // on within public
    {L"1 6", L"", L""},
    {L"0 1", L"N", L""},    // domain alone is not current: nothing
    {L"1 1", L"N", L""},
    {L"0 7", L"N", L"N"},   // every profile: as the token alone
};

TEST(ExclsetTest, AProfileMaskKeepsTheRunInsideIt)
{
    for (const CMaskCase& c : kMasks)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.pszCommandLine, c.pszCommandLine + wcslen(c.pszCommandLine)));
        CExclsetRun run;
        run.SetState(PublicListsN());
        // Raw: the mask form is the library's for reconcile and restore.
        ASSERT_TRUE(run.WriteNameFile("N"));
        EXPECT_EQ(run.Run(c.pszCommandLine), 0u);
        EXPECT_FALSE(FileExists(run.NameFilePath()));
        const Standin::CState after = run.State();
        const auto ListOf = [](const wchar_t* psz) { return *psz ? R(Names({psz})) : R(Names({})); };
        EXPECT_EQ(R(after.ListOf(kPublic)), ListOf(c.pszPublic));
        EXPECT_EQ(R(after.ListOf(kPrivate)), ListOf(c.pszPrivate));
        EXPECT_EQ(R(after.ListOf(kDomain)), R(Names({L"D"})));
        for (const std::wstring& strLine : run.Log())
        {
            const bool fPublicCall = strLine.find(L" profile=4 ") != std::wstring::npos;
            const bool fPrivateCall = strLine.find(L" profile=2 ") != std::wstring::npos;
            const long lMask = c.pszCommandLine[2] - L'0';
            EXPECT_FALSE(fPublicCall && !(lMask & kPublic)) << "outside the mask: " << std::string(strLine.begin(), strLine.end());
            EXPECT_FALSE(fPrivateCall && !(lMask & kPrivate)) << "outside the mask: " << std::string(strLine.begin(), strLine.end());
        }
    }
}

TEST(ExclsetTest, TheProgramPathAloneReadsAsModeZero)
{
    CExclsetRun run;
    run.SetState(PublicListsN());
    // Raw: the program's path as the whole command line, which no host gives.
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

// Name files that the host library refuses to write (a line end, a zero
// byte, more than 254 bytes, none at all): written by hand. The names a host
// can give are in kHostNames.
const CNameCase kNames[] = {
    {"CR LF arrives as LF and is kept", "Office LAN\r\nsecond line\r\n", L"Office LAN\n"},
    {"LF is kept", "Office LAN\nsecond", L"Office LAN\n"},
    {"a lone CR stays", "a\rb", L"a\rb"},
    {"a line end alone", "\r\n", L"\n"},
    {"a zero byte ends the name", std::string("ab\0cd\n", 6), L"ab"},
    {"a zero byte first gives the empty name", std::string("\0ab", 3), L""},
    {"300 bytes: the first 254", std::string(300, 'x'), std::wstring(254, L'x')},
    {"254 bytes and LF: the 254 bytes", std::string(254, 'y') + "\nz", std::wstring(254, L'y')},
    {"253 bytes and LF: LF kept", std::string(253, 'y') + "\n", std::wstring(253, L'y') + L"\n"},
    {"253 bytes and CR LF: LF kept", std::string(253, 'y') + "\r\n", std::wstring(253, L'y') + L"\n"},
};

// Through the host library: the name as given reaches every current list.
// The library refuses the empty name; the raw cases below give it.
const wchar_t* const kHostNames[] = {
    L"Office LAN",
    L"  x  ",                       // blanks are not trimmed
    L"caf\u00e9 \u20ac",            // above 127: code page 1252 both ways
};

TEST(ExclsetTest, TheNameAHostGivesIsTheNameTurned)
{
    for (const wchar_t* pszName : kHostNames)
    {
        const std::wstring strName = pszName;
        SCOPED_TRACE(testing::Message() << "name of " << strName.size() << " characters");
        CExclsetRun run;
        Standin::CState state;
        state.lMask = kPublic | kPrivate;
        run.SetState(state);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(run.Set(strName, false, &hr), 0u);
        EXPECT_EQ(hr, S_OK);
        EXPECT_FALSE(FileExists(run.NameFilePath())) << "the file is consumed";
        EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({strName})));
        EXPECT_EQ(R(run.State().ListOf(kPrivate)), R(Names({strName})));
        EXPECT_EQ(run.Set(strName, true, &hr), 0u);
        EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({})));
    }
}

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
    // Raw: a host always writes the file.
    EXPECT_EQ(run.Run(L"0"), 0u);
    EXPECT_EQ(R(run.State().ListOf(kPublic)), R(Names({L"A", L""})));
}

TEST(ExclsetTest, ANameFileThatCannotBeOpenedForWritingStays)
{
    CExclsetRun run;
    Standin::CState state;
    state.lMask = kPublic;
    run.SetState(state);
    // Raw: the file is held, so the host library could not write it.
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

// Where Wine keeps a Windows path on the Unix side, from Wine's own export
// (the bundle's scratch folder is on C:, the tree's on Z:).
std::wstring UnixPath(const std::wstring& strWindowsPath)
{
    using PfnUnixName = std::add_pointer_t<char*(LPCWSTR)>;
    const auto pfnUnixName = reinterpret_cast<PfnUnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!pfnUnixName)
        return std::wstring();
    char* pszUnix = pfnUnixName(strWindowsPath.c_str());
    if (!pszUnix)
        return std::wstring();
    std::wstring strUnix(pszUnix, pszUnix + strlen(pszUnix)); // the tests' paths are ASCII
    ::HeapFree(::GetProcessHeap(), 0, pszUnix);
    return strUnix;
}

bool CanOpenForWriting(const std::wstring& strPath)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return hFile.IsValid();
}

// Waits until the file shows the change: a Unix process that Wine starts
// cannot be waited on, and on a loaded machine it may take seconds to start.
bool WaitUntilWritable(const std::wstring& strPath, bool fWritable)
{
    const ULONGLONG ullDeadline = ::GetTickCount64() + 60000;
    do
    {
        if (CanOpenForWriting(strPath) == fWritable)
            return true;
        ::Sleep(20);
    } while (::GetTickCount64() < ullDeadline);
    return false;
}

// Under Wine (which runs as root here, and root opens a mode 0444 file for
// writing) only chattr makes a file that no one can open for writing.
bool Chattr(const std::wstring& strPath, const wchar_t* pszChange, bool fWritableAfter)
{
    const std::wstring strUnix = UnixPath(strPath);
    CChildProcess chattr;
    if (strUnix.empty() ||
        !chattr.Start(L"Z:\\usr\\bin\\chattr", std::wstring(L"chattr ") + pszChange + L" \"" + strUnix + L"\""))
        return false;
    return WaitUntilWritable(strPath, fWritableAfter);
}

// On Windows the read-only attribute refuses every open for writing, an
// administrator's too.
bool SetReadOnly(const std::wstring& strPath, bool fReadOnly)
{
    return ::SetFileAttributesW(strPath.c_str(), fReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) &&
           CanOpenForWriting(strPath) != fReadOnly;
}

bool MakeUnwritable(const std::wstring& strPath, bool fUnwritable)
{
    if (IsWine())
        return Chattr(strPath, fUnwritable ? L"+i" : L"-i", !fUnwritable);
    return SetReadOnly(strPath, fUnwritable);
}

// A file that no one can open for writing. Made writable again on the way
// out, or the scratch folder could never be removed.
class CImmutableFile
{
public:
    explicit CImmutableFile(const std::wstring& strPath) : m_strPath(strPath), m_fSet(MakeUnwritable(strPath, true)) {}
    ~CImmutableFile()
    {
        if (m_fSet)
        {
            EXPECT_TRUE(MakeUnwritable(m_strPath, false)) << "the name file is left unwritable";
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
    // Raw: an immutable file that the host library could not replace.
    ASSERT_TRUE(run.WriteNameFile("N"));
    CImmutableFile immutable(run.NameFilePath());
    if (!immutable.IsSet())
        GTEST_SKIP() << "no way to make the file unwritable here (under Wine: chattr +i on this file system)";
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
        // Raw: about exclset's own path limits, not the library's.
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

// Fault injection: every policy call a run makes fails in turn, under several
// masks, with several codes, in both directions. The model: a failure spoils
// exactly the profile it hits (creation and mask: every profile), the others
// are turned, nothing else is written, and the exit status says so.
struct CFaultPoint
{
    const char* pszWhat;
    bool fFault;
    Standin::ECall call;
    long lProfile;
    unsigned cSkip; // a get: 0 the state read, 1 the rebuild read
};

std::vector<CFaultPoint> FaultPoints(long lMask)
{
    std::vector<CFaultPoint> points = {
        {"no fault", false, Standin::ECall::Create, 0, 0},
        {"creation", true, Standin::ECall::Create, 0, 0},
        {"mask read", true, Standin::ECall::Mask, 0, 0},
    };
    for (long lProfile : {kPublic, kPrivate, kDomain})
    {
        if (!(lMask & lProfile))
            continue;
        points.push_back({"state read", true, Standin::ECall::Get, lProfile, 0});
        points.push_back({"rebuild read", true, Standin::ECall::Get, lProfile, 1});
        points.push_back({"write", true, Standin::ECall::Put, lProfile, 0});
    }
    return points;
}

struct CFaultParam
{
    HRESULT hr;
    bool fOn;
};

// Named in test names and failure messages by its code and direction.
void PrintTo(const CFaultParam& param, std::ostream* pos)
{
    *pos << "0x" << std::hex << static_cast<unsigned long>(param.hr) << (param.fOn ? " on" : " off");
}

class ExclsetFaultTest : public ::testing::TestWithParam<CFaultParam>
{
};

TEST_P(ExclsetFaultTest, AFailedCallSpoilsOnlyItsProfileAndTheExitStatus)
{
    const CFaultParam param = GetParam();
    // Listed everywhere to turn on, nowhere to turn off: every current profile must change.
    const std::map<long, Standin::CList> before =
        param.fOn ? std::map<long, Standin::CList>{{kPublic, Names({L"A", L"N"})},
                                                   {kPrivate, Names({L"N"})},
                                                   {kDomain, Names({L"N", L"D"})}}
                  : std::map<long, Standin::CList>{{kPublic, Names({L"A"})},
                                                   {kPrivate, Names({})},
                                                   {kDomain, Names({L"D"})}};
    const std::map<long, Standin::CList> turned =
        param.fOn ? std::map<long, Standin::CList>{{kPublic, Names({L"A"})},
                                                   {kPrivate, Names({})},
                                                   {kDomain, Names({L"D"})}}
                  : std::map<long, Standin::CList>{{kPublic, Names({L"A", L"N"})},
                                                   {kPrivate, Names({L"N"})},
                                                   {kDomain, Names({L"D", L"N"})}};

    for (long lMask : {0L, kPublic, kPublic | kPrivate, kPrivate | kDomain, 7L})
    {
        for (const CFaultPoint& point : FaultPoints(lMask))
        {
            SCOPED_TRACE(testing::Message() << "mask " << lMask << ", " << point.pszWhat
                                            << " fails, profile " << point.lProfile);
            CExclsetRun run;
            Standin::CState state;
            state.lMask = lMask;
            for (const auto& item : before)
                state.ListOf(item.first) = item.second;
            if (point.fFault)
                state.faults.push_back(Fault(point.call).Profile(point.lProfile).Fails(param.hr).After(point.cSkip));
            run.SetState(state);

            const bool fAllSpoilt = point.fFault && (point.call == Standin::ECall::Create ||
                                                     point.call == Standin::ECall::Mask);
            EXPECT_EQ(run.Set(L"N", param.fOn), point.fFault ? 1u : 0u);
            EXPECT_FALSE(FileExists(run.NameFilePath())) << "consumed before any firewall work";

            const Standin::CState after = run.State();
            size_t cExpectedPuts = 0;
            for (long lProfile : {kPublic, kPrivate, kDomain})
            {
                const bool fCurrent = (lMask & lProfile) && !fAllSpoilt;
                const bool fHit = point.fFault && point.lProfile == lProfile;
                EXPECT_EQ(R(after.ListOf(lProfile)),
                          R(fCurrent && !fHit ? turned.at(lProfile) : before.at(lProfile)))
                    << "profile " << lProfile;
                // A refused write was attempted; after a failed read nothing is.
                cExpectedPuts += fCurrent && !(fHit && point.call == Standin::ECall::Get);
            }
            const std::vector<std::wstring> log = run.Log();
            EXPECT_EQ(CountCalls(log, L"put"), cExpectedPuts);
            ASSERT_FALSE(log.empty());
            EXPECT_TRUE(StartsWith(log.front(), L"create "));
            if (!(point.fFault && point.call == Standin::ECall::Create))
            {
                EXPECT_TRUE(StartsWith(log.back(), L"release ")) << "the policy object is released";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exclset, ExclsetFaultTest,
    ::testing::Values(CFaultParam{E_ACCESSDENIED, false}, CFaultParam{E_ACCESSDENIED, true},
                      CFaultParam{E_OUTOFMEMORY, false}, CFaultParam{E_OUTOFMEMORY, true},
                      CFaultParam{HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), false},
                      CFaultParam{HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), true}),
    [](const ::testing::TestParamInfo<CFaultParam>& info) {
        char sz[32];
        snprintf(sz, sizeof(sz), "hr%08lX_%s", static_cast<unsigned long>(info.param.hr),
                 info.param.fOn ? "on" : "off");
        return std::string(sz);
    });

TEST(ExclsetTest, EveryCallIsMadeFromTheMainSingleThreadedApartment)
{
    CExclsetRun run;
    run.SetState(PublicListsN());
    EXPECT_EQ(run.Set(L"N", false), 0u);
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
