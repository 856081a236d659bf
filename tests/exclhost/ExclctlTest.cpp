// exclctl end to end: exit statuses, what it prints, its JSON.

#include <gtest/gtest.h>

#include "HostFolder.h"
#include "HostTestPaths.h"

namespace
{
// Runs exclctl as a separate process and judges it by its exit status, stdout and stderr, in plain
// form and with --json. Its tests first set up the lists, or a fault in reading one, through
// CHostFolder, then run the program against that state. Single commands go through a table of
// cases, while the show tests look at how whole lists are printed. The last test leaves exclctl
// aside and runs a C program with the DLL.
struct CCommandCase
{
    const char* pszWhat;
    std::wstring strArgs;
    DWORD dwExit;
    std::string strJsonStart; // with --json: how stdout starts ("" for usage errors, which print nothing there)
};
} // namespace

TEST(ExclctlTest, ExitStatusAndJsonOfEachCommand)
{
    CHostFolder host;
    // The exit status says more than the hr: 0xA0040207 ends as 4 when the set tool is missing and
    // as 6 when the query's server is.
    const CCommandCase kCases[] = {
        {"off", L"off \"Office LAN\"", 0, R"({"command":"off","connection":"Office LAN","ok":true,"hr":"0x00000000","message":"","exitCode":0})"},
        {"on", L"on \"Office LAN\"", 0, R"({"command":"on","connection":"Office LAN","ok":true,"hr":"0x00000000","message":"","exitCode":0})"},
        {"query", L"query \"Home Wi-Fi\" N", 0,
         R"({"command":"query","connection":null,"ok":true,"hr":"0x00000000","message":"","results":[{"connection":"Home Wi-Fi","hrResult":"0x00000000","firewallOn":false},{"connection":"N","hrResult":"0x00000000","firewallOn":true}]})"},
        {"refused set", L"off \"\u03A9\"", 3, R"({"command":"off","connection":"Ω","ok":false,"hr":"0xA0040201")"},
        {"refused query", L"query " + std::wstring(67, L'x'), 3, R"({"command":"query","connection":"xxx)"},
        {"help", L"--help", 0, "usage: exclctl"},
        {"no command", L"", 2, ""},
        {"unknown command", L"toggle N", 2, ""},
        {"two names for off", L"off A B", 2, ""},
        {"no name for query", L"query", 2, ""},
        {"set tool missing", L"--exclset nothing.exe off N", 4, R"({"command":"off","connection":"N","ok":false,"hr":"0xA0040207")"},
        {"server missing", L"--exclprobe nothing.exe query N", 6, R"({"command":"query","connection":null,"ok":false,"hr":"0xA0040207")"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Reset for each case, since an earlier off changes the lists. Home Wi-Fi is listed and N
        // is not, hence firewallOn false and true in the query case.
        host.SetLists({L"Home Wi-Fi"}, {});
        const CCaptured plain = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strErr;
        // Failures say so on stderr, with the code in hex.
        if (c.dwExit != 0)
        {
            EXPECT_NE(plain.strErr.find("exclctl: "), std::string::npos) << plain.strErr;
        }
        // The lists are not reset between the two runs, so this off finds its name already listed
        // and must still report success.
        const CCaptured json = RunCaptured(host.Exclctl(), L"--json " + c.strArgs);
        EXPECT_EQ(json.dwExit, c.dwExit);
        // Compares a prefix only, so the failing cases need not spell out the message; an empty
        // strJsonStart matches whatever was printed.
        EXPECT_EQ(json.strOut.compare(0, c.strJsonStart.size(), c.strJsonStart), 0) << json.strOut;
        if (!c.strJsonStart.empty())
        {
            EXPECT_FALSE(json.strOut.empty());
            // EXPECT_FALSE does not end the test, so back() still needs its own guard against an
            // empty string.
            EXPECT_EQ(json.strOut.empty() ? 0 : json.strOut.back(), '\n');
        }
    }
}

// An empty name, a trailing line feed and blanks must be visible.
TEST(ExclctlTest, ShowQuotesWhatANameHolds)
{
    CHostFolder host;
    // SetLists fills only public and private; the D expected under domain comes with the host
    // folder.
    host.SetLists({L"Office LAN\n", L"", L" \u00E9"}, {});
    const CCaptured plain = RunCaptured(host.Exclctl(), L"show");
    EXPECT_EQ(plain.dwExit, 0u) << plain.strErr;
    EXPECT_EQ(plain.strOut, "current profiles: public, private\n"
                            "public (4), current:\n"
                            "  \"Office LAN\\n\"\n"
                            "  \"\"\n"
                            "  \" \xC3\xA9\"\n"
                            "private (2), current: no connections\n"
                            "domain (1):\n"
                            "  \"D\"\n");
    const CCaptured json = RunCaptured(host.Exclctl(), L"--json show");
    EXPECT_EQ(json.dwExit, 0u);
    // Inside the raw literals \n is a backslash and an n, as JSON escapes it. The bytes of the
    // accented letter and the closing line feed need ordinary literals. Mask 6 is 4 + 2, so public
    // and private are current and domain is not.
    EXPECT_EQ(json.strOut,
              R"({"command":"show","ok":true,"hr":"0x00000000","message":"","mask":6,"currentProfiles":["public","private"],"profiles":[)"
              R"({"profile":"public","type":4,"current":true,"hr":"0x00000000","connections":["Office LAN\n",""," )"
              "\xC3\xA9"
              R"("]},{"profile":"private","type":2,"current":true,"hr":"0x00000000","connections":[]},)"
              R"({"profile":"domain","type":1,"current":false,"hr":"0x00000000","connections":["D"]}]})"
              "\n");
}

TEST(ExclctlTest, ShowReportsAListItCannotRead)
{
    CHostFolder host;
    Standin::CState state;
    state.lMask = 4;
    // Only public is current under mask 4, so the fault hits a list that is not in force; show
    // must report it all the same, with exit status 7 and E_ACCESSDENIED as 0x80070005.
    state.faults.push_back({Standin::ECall::Get, 2, E_ACCESSDENIED, 0, 0});
    host.Standin().SetState(state);
    const CCaptured plain = RunCaptured(host.Exclctl(), L"show");
    EXPECT_EQ(plain.dwExit, 7u);
    EXPECT_NE(plain.strOut.find("private (2): cannot be read"), std::string::npos) << plain.strOut;
    EXPECT_NE(plain.strErr.find("0x80070005"), std::string::npos) << plain.strErr;
}

// The DLL as a C host uses it: copied beside the program, found by the loader.
TEST(ExclhostDllTest, AHostInCUsesTheDll)
{
    // Declared before standin, whose state lies inside this folder, so that it is destroyed after
    // it.
    CScratchDir scratch;
    // cppcheck-suppress unreadVariable ; held for its effect: the state the host reads
    const CStandinScratch standin(scratch.File(L"state"));
    ASSERT_TRUE(CopyProgram(kCHostPath, scratch.File(L"c_host.exe")));
    ASSERT_TRUE(CopyProgram(kExclhostDllPath, scratch.File(L"exclhost.dll")));
    const CCaptured run = RunCaptured(scratch.File(L"c_host.exe"), L"");
    // The exit status alone decides; the program's output is shown only when it is not 0.
    EXPECT_EQ(run.dwExit, 0u) << run.strOut << run.strErr;
}
