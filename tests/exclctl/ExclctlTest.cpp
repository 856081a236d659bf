// exclctl end to end: what it accepts, its exit statuses, what it prints, its JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Contract.h"
#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "HostSession.h"
#include "HostTestPaths.h"
#include "Scratch.h"
#include "TextUtf8.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace
{
struct CUsageCase
{
    const char* pszWhat;
    std::wstring strArgs;
    DWORD dwExit;
    std::string strCommand; // the JSON "command": "null" for none, else the word in quotes
};

// The set a usage case may run, seen in the stand-in's lists: nothing for a
// usage error, the name for a set that ran.
void ExpectNothingRan(const CHostFolder& host)
{
    EXPECT_EQ(host.Standin().Log(), std::vector<std::wstring>());
    EXPECT_FALSE(FileExists(host.NameFile()));
}
} // namespace

// Every line either runs the command it names or is a usage error (2) that
// runs nothing; words in any case, names exact; the same with --json, where
// the answer is one JSON object whatever happened.
TEST(ExclctlTest, UsageTable)
{
    CHostFolder host;
    const CUsageCase kCases[] = {
        {"no command", L"", 2, "null"},
        {"unknown command", L"status", 2, "null"},
        {"unknown command with a name", L"status N", 2, "null"},
        {"unknown command with names", L"toggle A B", 2, "null"},
        {"unknown option", L"--verbose show", 2, "\"show\""},
        {"unknown short option after the command", L"off -x", 2, "\"off\""},
        {"option after the command", L"show --exclprobe x.exe", 2, "\"show\""},
        {"option after the name", L"query N --exclprobe x.exe", 2, "\"query\""},
        {"-- before the command", L"-- off N", 2, "null"},
        {"option given twice", L"--exclset a.exe --exclset b.exe off N", 2, "\"off\""},
        {"path option without a path", L"off N --exclset", 2, "\"off\""},
        {"empty path", L"--exclprobe \"\" query N", 2, "null"},
        {"two names for off", L"off A B", 2, "\"off\""},
        {"no name for on", L"on", 2, "\"on\""},
        {"no name for query", L"query", 2, "\"query\""},
        {"a name for show", L"show N", 2, "\"show\""},
        {"no name after --", L"query --", 2, "\"query\""},
        {"a name for connections", L"connections N", 2, "\"connections\""},
        {"what-if for a query", L"--what-if query N", 2, "\"query\""},
        {"what-if after the command", L"off --what-if N", 2, "\"off\""},
        {"what-if given twice", L"--what-if --what-if off N", 2, "\"off\""},
        {"command in capitals", L"Show", 0, "\"show\""},
        {"set in capitals", L"OFF \"Office LAN\"", 0, "\"off\""},
        {"connections in capitals", L"Connections", 0, "\"connections\""},
        {"a name that looks like an option, after --", L"on -- --json", 0, "\"on\""},
        {"help", L"--help", 0, "\"help\""},
        {"help in capitals", L"--HELP", 0, "\"help\""},
        {"short help", L"-h", 0, "\"help\""},
        {"slash help", L"/?", 0, "\"help\""},
        {"dash question mark", L"-?", 0, "\"help\""},
        {"help as a command", L"help", 0, "\"help\""},
        {"help as a command in capitals", L"HELP show", 0, "\"help\""},
        {"help as a name", L"off help", 0, "\"off\""},
        {"help after a command", L"off --help", 0, "\"help\""},
        {"help after --  is a name", L"off -- --help", 0, "\"off\""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({}, {}, {});
        const CCaptured plain = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strOut << plain.strErr;
        EXPECT_TRUE(plain.fCrLf) << "text to a pipe ends its lines in CR LF";
        if (c.dwExit == 2)
        {
            // The reason and one line on where the help is: nothing scrolls it away.
            EXPECT_EQ(plain.strOut, "");
            EXPECT_EQ(plain.strErr.rfind("exclctl: ", 0), 0u) << plain.strErr;
            EXPECT_EQ(std::count(plain.strErr.begin(), plain.strErr.end(), '\n'), 2) << plain.strErr;
            EXPECT_NE(plain.strErr.find("\nexclctl /? lists the commands and options\n"), std::string::npos)
                << plain.strErr;
            ExpectNothingRan(host);
        }
        else if (c.strCommand == "\"help\"")
        {
            EXPECT_EQ(plain.strOut.rfind("usage: exclctl", 0), 0u) << plain.strOut;
            ExpectNothingRan(host);
        }
        host.SetLists({}, {}, {});
        // Options in any case: --JSON is --json.
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--JSON " + c.strArgs), c.dwExit);
        EXPECT_EQ(json["command"].kind == CJsonValue::EKind::Null ? "null" : "\"" + json["command"].strText + "\"",
                  c.strCommand);
        if (c.dwExit == 2)
            ExpectNothingRan(host);
    }
    // A --json out of place is a usage error, and still answered in JSON.
    host.SetLists({}, {}, {});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"off N --json"), 2);
    EXPECT_NE(json["error"]["message"].strText.find("after the command"), std::string::npos);
    ExpectNothingRan(host);
    // The names stay exactly as given.
    host.SetLists({}, {}, {});
    EXPECT_EQ(RunCaptured(host.Exclctl(), L"OFF \"Office LAN\"").dwExit, 0u);
    EXPECT_EQ(RunCaptured(host.Exclctl(), L"off -- --help").dwExit, 0u);
    EXPECT_EQ(host.Names(4), (std::vector<std::wstring>{L"Office LAN", L"--help"}));
}

namespace
{
struct COutcomeCase
{
    const char* pszWhat;
    std::function<void(const CHostFolder&)> fnArrange; // the stand-in's state beyond SetLists
    std::wstring strArgs;
    DWORD dwExit;
};

void AddFault(const CHostFolder& host, Standin::ECall call, long lProfile, HRESULT hr)
{
    Standin::CState state = host.Standin().State();
    state.faults.push_back(Fault(call).Profile(lProfile).Fails(hr));
    host.Standin().SetState(state);
}
} // namespace

// "ok" is true exactly when the exit status is 0, for every command and every
// way it can fail here; the text run exits the same and says why on stderr.
TEST(ExclctlTest, OkMatchesTheExitStatusForEveryOutcome)
{
    CHostFolder host;
    const auto none = [](const CHostFolder&) {};
    const COutcomeCase kCases[] = {
        {"off", none, L"off \"Office LAN\"", 0},
        {"on", none, L"on \"Home Wi-Fi\"", 0},
        {"query", none, L"query \"Home Wi-Fi\" N", 0},
        {"show", none, L"show", 0},
        {"help", none, L"--help", 0},
        {"usage", none, L"status", 2},
        {"refused set name", none, L"off \"\u03A9\"", 10},
        {"empty set name", none, L"off \"\"", 10},
        {"refused query name", none, L"query N " + std::wstring(67, L'x'), 10},
        {"set tool missing", none, L"--exclset nothing.exe off N", 4},
        {"set tool cannot write a list",
         [](const CHostFolder& h) { AddFault(h, Standin::ECall::Put, Contract::kPublic, E_ACCESSDENIED); }, L"off N",
         4},
        {"query server missing", none, L"--exclprobe nothing.exe query N", 6},
        {"a list the server cannot read",
         [](const CHostFolder& h) { AddFault(h, Standin::ECall::Get, Contract::kPrivate, E_ACCESSDENIED); },
         L"query \"Home Wi-Fi\" N", 11},
        {"show without a policy", [](const CHostFolder& h) { AddFault(h, Standin::ECall::Create, 0, E_ACCESSDENIED); },
         L"show", 7},
        {"show with a list it cannot read",
         [](const CHostFolder& h) { AddFault(h, Standin::ECall::Get, Contract::kDomain, E_ACCESSDENIED); }, L"show",
         7},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({L"Home Wi-Fi"}, {}, {});
        c.fnArrange(host);
        const CCaptured plain = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strErr;
        if (c.dwExit != 0)
        {
            EXPECT_EQ(plain.strErr.rfind("exclctl: ", 0), 0u) << plain.strErr;
        }
        else
        {
            EXPECT_EQ(plain.strErr, "");
        }
        host.SetLists({L"Home Wi-Fi"}, {}, {});
        c.fnArrange(host);
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + c.strArgs), c.dwExit);
        // Stderr's sentence and the JSON's message are the same.
        if (c.dwExit != 0 && c.dwExit != 2)
        {
            const std::string& strMessage = json["error"]["message"].strText;
            EXPECT_NE(plain.strErr.find(strMessage.substr(0, strMessage.find('\\'))), std::string::npos)
                << plain.strErr;
        }
    }
}

// A usage error says what it did not understand, as written.
TEST(ExclctlTest, UsageErrorNamesWhatItRefused)
{
    CHostFolder host;
    const struct
    {
        std::wstring strArgs;
        std::string strFirstLine;
    } kCases[] = {
        {L"status", "exclctl: unknown command \"status\"\n"},
        {L"STATUS N", "exclctl: unknown command \"STATUS\"\n"},
        {L"--verbose show", "exclctl: unknown option \"--verbose\"\n"},
        {L"off A B", "exclctl: wrong number of names for off: 2 given\n"},
    };
    for (const auto& c : kCases)
    {
        const CCaptured run = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(run.dwExit, 2u);
        EXPECT_EQ(run.strErr.substr(0, run.strErr.find('\n') + 1), c.strFirstLine) << run.strErr;
    }
}

// A program in a folder that is not there: each program is named by its path
// as Windows writes it (no doubled backslashes; JSON's own escaping in JSON),
// and both say the path was not found.
TEST(ExclctlTest, AProgramInAMissingFolderIsNamedByItsPath)
{
    CHostFolder host;
    wchar_t szPathNotFound[256] = {};
    ASSERT_EQ(ExclHostFormatError(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), szPathNotFound,
                                  ARRAYSIZE(szPathNotFound)),
              S_OK);
    const std::string strPathText = Utf8(szPathNotFound);
    const struct
    {
        std::wstring strArgs;
        DWORD dwExit;
        std::string strSaid;
    } kCases[] = {
        {L"--exclprobe C:\\no\\such\\exclprobe.exe query N", 6,
         "exclprobe \"C:\\no\\such\\exclprobe.exe\" could not be started (" + strPathText + ")"},
        {L"--exclset C:\\no\\such\\exclset.exe off N", 4, "(\"C:\\no\\such\\exclset.exe\": " + strPathText + ")"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Utf8(c.strArgs));
        const CCaptured plain = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit);
        EXPECT_NE(plain.strErr.find(c.strSaid), std::string::npos) << plain.strErr;
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + c.strArgs), c.dwExit);
        // The reader keeps a string as written: JSON's escaping, once.
        std::string strEscaped;
        for (const char ch : c.strSaid)
            strEscaped += ch == '\\' || ch == '"' ? std::string("\\") + ch : std::string(1, ch);
        EXPECT_NE(json["error"]["message"].strText.find(strEscaped), std::string::npos)
            << json["error"]["message"].strText;
    }
}

// What a query found is in its JSON whatever the outcome: each name's answer
// and the server's result for it.
TEST(ExclctlTest, QueryJsonCarriesEveryAnswer)
{
    CHostFolder host;
    host.SetLists({L"Home Wi-Fi"}, {}, {});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json query \"Home Wi-Fi\" N"), 0);
    ASSERT_EQ(json["results"].items.size(), 2u);
    EXPECT_EQ(json["results"].items[0]["connection"].strText, "Home Wi-Fi");
    EXPECT_FALSE(json["results"].items[0]["firewallOn"].fValue);
    EXPECT_EQ(json["results"].items[1]["connection"].strText, "N");
    EXPECT_TRUE(json["results"].items[1]["firewallOn"].fValue);
    EXPECT_EQ(json["results"].items[1]["hrResult"].strText, "0x00000000");
}

// Another client holds the server's only connection: no server is available.
TEST(ExclctlTest, ABusyServerIsNotAvailable)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    EXCLHOST_SESSION hSession = nullptr;
    ASSERT_EQ(ExclHostOpenSession(host.Exclprobe().c_str(), nullptr, &hSession), S_OK);
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json query N"), 6);
    EXPECT_EQ(json["error"]["hr"].strText, "0xA004020B");
    EXPECT_EQ(ExclHostCloseSession(hSession), S_OK);
}

// An empty name, a trailing line feed and blanks must be visible.
TEST(ExclctlTest, ShowQuotesWhatANameHolds)
{
    CHostFolder host;
    host.SetLists({L"Office LAN\n", L"", L" \u00E9"}, {}, {L"D"});
    const CCaptured plain = RunCaptured(host.Exclctl(), L"show");
    EXPECT_EQ(plain.dwExit, 0u) << plain.strErr;
    EXPECT_EQ(plain.strOut, "current profiles: public, private\n"
                            "public (4), current:\n"
                            "  \"Office LAN\\n\"\n"
                            "  \"\"\n"
                            "  \" \xC3\xA9\"\n"
                            "private (2), current: no connections\n"
                            "domain (1):\n"
                            "  \"D\"\n"
                            "administrators' fence: none (no policy value "
                            "\"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\"): every off is allowed\n");
    const CCaptured json = RunCaptured(host.Exclctl(), L"--json show");
    EXPECT_EQ(json.dwExit, 0u);
    EXPECT_EQ(json.strOut,
              R"({"schema":1,"command":"show","ok":true,"exitStatus":0,"error":null,)"
              R"("mask":6,"currentProfiles":["public","private"],"profiles":[)"
              R"({"profile":"public","type":4,"current":true,"hr":"0x00000000","connections":["Office LAN\n",""," )"
              "\xC3\xA9"
              R"("]},{"profile":"private","type":2,"current":true,"hr":"0x00000000","connections":[]},)"
              R"({"profile":"domain","type":1,"current":false,"hr":"0x00000000","connections":["D"]}],)"
              R"("localPolicy":{"hr":"0x00000000","modifyState":"ok","value":0,"localListsDecide":true},)"
              R"("fence":{"state":"none","policyValue":"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters",)"
              R"("patterns":[],"hrPolicy":null,"hrAdapters":null,"everyOffRefused":false}})"
              "\n");
}

TEST(ExclctlTest, ShowReportsAListItCannotRead)
{
    CHostFolder host;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kPrivate).Fails(E_ACCESSDENIED));
    host.Standin().SetState(state);
    const CCaptured plain = RunCaptured(host.Exclctl(), L"show");
    EXPECT_EQ(plain.dwExit, 7u);
    EXPECT_NE(plain.strOut.find("private (2): cannot be read"), std::string::npos) << plain.strOut;
    EXPECT_NE(plain.strErr.find("0x80070005"), std::string::npos) << plain.strErr;
}

namespace
{
struct CNameCase
{
    const char* pszWhat;
    std::wstring strName;
    std::string strShown; // in text and JSON alike, quotes included
};
} // namespace

// No name can forge a line or pass for another: controls and unpaired
// surrogates are escaped, the same way in text and in JSON.
TEST(ExclctlTest, NamesAreShownEscapedInTextAndJson)
{
    const CNameCase kCases[] = {
        {"escape", L"A\x1B[2JB", "\"A\\u001B[2JB\""},
        {"line ends and tab", L"A\r\nB\tC", "\"A\\r\\nB\\tC\""},
        {"delete", L"A\x7F", "\"A\\u007F\""},
        {"C1 control", L"A\x85" L"B", "\"A\\u0085B\""},
        {"unpaired high surrogate", L"A\xD800", "\"A\\uD800\""},
        {"unpaired low surrogate", L"\xDC00" L"B", "\"\\uDC00B\""},
        {"surrogates in the wrong order", L"\xDC00\xD800", "\"\\uDC00\\uD800\""},
        {"a pair stays a character", L"\xD83D\xDE00", "\"\xF0\x9F\x98\x80\""},
        {"quote and backslash", L"\"\\", "\"\\\"\\\\\""},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        host.SetLists({c.strName}, {}, {});
        const CCaptured plain = RunCaptured(host.Exclctl(), L"show");
        EXPECT_EQ(plain.dwExit, 0u) << plain.strErr;
        EXPECT_NE(plain.strOut.find("current:\n  " + c.strShown + "\n"), std::string::npos) << plain.strOut;
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json show"), 0);
        ASSERT_EQ(json["profiles"].items.size(), 3u);
        ASSERT_EQ(json["profiles"].items[0]["connections"].items.size(), 1u);
        EXPECT_EQ("\"" + json["profiles"].items[0]["connections"].items[0].strText + "\"", c.strShown);
    }
    // A name from the command line too, in a query's answer.
    host.SetLists({}, {}, {});
    const CCaptured plain = RunCaptured(host.Exclctl(), L"query \"A\x1B" L"B\"");
    EXPECT_EQ(plain.strOut, "\"A\\u001BB\": firewall on\n") << plain.strErr;
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json query \"A\x1B" L"B\""), 0);
    ASSERT_EQ(json["results"].items.size(), 1u);
    EXPECT_EQ(json["results"].items[0]["connection"].strText, "A\\u001BB");
}

struct CQueryFailureCase
{
    const char* pszWhat;
    bool fBusy;             // else a list that cannot be read
    DWORD dwExit;
    const char* pszSaid;    // what the text says, on stdout or stderr
};

// A server someone else is using is no server for exclctl (6); a list the
// server cannot read is a failed query (11), and the answer says why.
TEST(ExclctlTest, QueryExitsByWhatWentWrong)
{
    const CQueryFailureCase kCases[] = {
        {"busy server", true, 6, "0xA004020B"},
        {"list read fails", false, 11, "not every list could be read"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CHostFolder host;
        host.SetLists({}, {}, {});
        CHostSession holder;
        if (c.fBusy)
        {
            ASSERT_EQ(holder.Open(host.Exclprobe().c_str()), S_OK);
        }
        else
        {
            Standin::CState state = host.Standin().State();
            state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kPublic).Fails(E_ACCESSDENIED));
            host.Standin().SetState(state);
        }
        const CCaptured run = RunCaptured(host.Exclctl(), L"query N");
        EXPECT_EQ(run.dwExit, c.dwExit) << run.strOut << run.strErr;
        EXPECT_NE((run.strOut + run.strErr).find(c.pszSaid), std::string::npos) << run.strOut << run.strErr;
    }
}

// A set that finds the folder's lock held says once on stderr that it waits,
// for what and for how long at most, and then goes through; JSON keeps stderr
// empty.
TEST(ExclctlTest, ASetSaysOnceThatItWaitsForTheLock)
{
    CHostFolder host;
    for (const bool fJson : {false, true})
    {
        SCOPED_TRACE(fJson);
        host.SetLists({}, {}, {});
        HANDLE hLock = ::CreateFileW(host.Scratch().File(L"exclset.lock").c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hLock, INVALID_HANDLE_VALUE) << ::GetLastError();
        // Let go once the set has had time to meet it; a set that does not
        // wait fails below whatever the timing.
        std::thread release([hLock] {
            ::Sleep(1500);
            ::CloseHandle(hLock);
        });
        const CCaptured run = RunCaptured(host.Exclctl(), std::wstring(fJson ? L"--json " : L"") + L"off N");
        release.join();
        EXPECT_EQ(run.dwExit, 0u) << run.strOut << run.strErr;
        EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"N"});
        if (fJson)
        {
            EXPECT_EQ(run.strErr, "");
            continue;
        }
        const std::string strSaid = "exclctl: waiting for the set lock ";
        const size_t iSaid = run.strErr.find(strSaid);
        ASSERT_NE(iSaid, std::string::npos) << run.strErr;
        EXPECT_EQ(run.strErr.find(strSaid, iSaid + 1), std::string::npos) << "said more than once: " << run.strErr;
        EXPECT_NE(run.strErr.find("exclset.lock"), std::string::npos) << run.strErr;
        EXPECT_NE(run.strErr.find("at most 60 s"), std::string::npos) << run.strErr;
    }
    // An empty name is refused before anything is written.
    host.SetLists({}, {}, {});
    EXPECT_EQ(RunCaptured(host.Exclctl(), L"off \"\"").dwExit, 10u);
    ExpectNothingRan(host);
}

// exclset given as the query server, with a name file waiting beside it:
// refused by name, nothing started, no list changed.
TEST(ExclctlTest, AQueryStartsNothingButTheQueryServer)
{
    CHostFolder host;
    for (const wchar_t* pszCommand : {L"query N", L"connections"})
    {
        SCOPED_TRACE(Utf8(pszCommand));
        host.SetLists({}, {}, {});
        ASSERT_TRUE(WriteBytes(host.NameFile(), "Office LAN"));
        const std::wstring strArgs = L"--exclprobe \"" + host.Exclset() + L"\" " + pszCommand;
        const CCaptured run = RunCaptured(host.Exclctl(), strArgs);
        EXPECT_EQ(run.dwExit, 6u) << run.strOut << run.strErr;
        EXPECT_NE(run.strErr.find("is not the query server"), std::string::npos) << run.strErr;
        EXPECT_NE(run.strErr.find("exclset.exe"), std::string::npos) << run.strErr;
        EXPECT_NE(run.strErr.find("0xA0040213"), std::string::npos) << run.strErr;
        EXPECT_TRUE(FileExists(host.NameFile()));
        EXPECT_EQ(host.Names(Contract::kPublic), std::vector<std::wstring>());
        EXPECT_EQ(host.RunningExclsets(), 0u);
        ASSERT_TRUE(::DeleteFileW(host.NameFile().c_str()));
    }
}

// The query server given as exclset: the set refuses it at once (23), naming
// the path, with nothing started (it would have served the pipe and never
// read the name, and the set waited out its 60 s bound) and no name file
// written. The same for an on, and for --json.
TEST(ExclctlTest, ASetStartsNothingButTheSetTool)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    for (const wchar_t* pszCommand : {L"off N", L"on N", L"--json off N"})
    {
        SCOPED_TRACE(Utf8(pszCommand));
        const ULONGLONG ullStart = ::GetTickCount64();
        const CCaptured run =
            RunCaptured(host.Exclctl(), L"--exclset \"" + host.Exclprobe() + L"\" " + std::wstring(pszCommand));
        EXPECT_LT(::GetTickCount64() - ullStart, 20000u) << "it waited for a run";
        const std::string strSaid = Utf8(L"\"" + host.Exclprobe() + L"\" is not the set tool");
        if (std::wstring(pszCommand).rfind(L"--json", 0) == 0)
        {
            const CJsonValue json = CheckJsonRun(run, 23);
            EXPECT_EQ(json["error"]["reason"].strText, "notSetTool");
            EXPECT_EQ(json["error"]["hr"].strText, "0xA004021B");
            EXPECT_EQ(json["exclsetExitCode"].kind, CJsonValue::EKind::Null);
        }
        else
        {
            EXPECT_EQ(run.dwExit, 23u) << run.strOut << run.strErr;
            EXPECT_NE(run.strErr.find(strSaid), std::string::npos) << run.strErr;
            EXPECT_NE(run.strErr.find("nothing was written or started (0xA004021B)"), std::string::npos)
                << run.strErr;
        }
        EXPECT_FALSE(FileExists(host.NameFile())) << "a name file was left beside the query server";
        EXPECT_EQ(host.RunningFrom(host.Exclprobe()), 0u) << "the query server was started";
        EXPECT_TRUE(host.Standin().Log().empty());
    }
}

// An answer for which a list could not be read, or no policy object could be
// had, is unknown: never "on" or "off", in text or JSON, and the query fails.
// The platform's own stub object under Wine answers E_NOTIMPL as the fault does.
TEST(ExclctlTest, AnAnswerNotReadIsUnknown)
{
    struct CUnknownCase
    {
        const char* pszWhat;
        Standin::ECall call;
        HRESULT hr;
    };
    const CUnknownCase kCases[] = {
        {"a current list refused", Standin::ECall::Get, E_ACCESSDENIED},
        {"no policy object", Standin::ECall::Create, E_ACCESSDENIED},
        {"a stub object", Standin::ECall::Get, E_NOTIMPL},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Listed in public: a partial read that saw it would say "off".
        host.SetLists({L"Office LAN"}, {}, {});
        AddFault(host, c.call, 0, c.hr);
        const CCaptured plain = RunCaptured(host.Exclctl(), L"query \"Office LAN\" N");
        EXPECT_EQ(plain.dwExit, 11u) << plain.strErr;
        EXPECT_EQ(plain.strOut.find("firewall on"), std::string::npos) << plain.strOut;
        EXPECT_EQ(plain.strOut.find("firewall off"), std::string::npos) << plain.strOut;
        EXPECT_NE(plain.strOut.find("\"Office LAN\": firewall state unknown"), std::string::npos) << plain.strOut;
        EXPECT_NE(plain.strOut.find("\"N\": firewall state unknown"), std::string::npos) << plain.strOut;
        host.SetLists({L"Office LAN"}, {}, {});
        AddFault(host, c.call, 0, c.hr);
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json query \"Office LAN\" N"), 11);
        ASSERT_EQ(json["results"].items.size(), 2u);
        for (const auto& answer : json["results"].items)
        {
            EXPECT_EQ(answer["firewallOn"].kind, CJsonValue::EKind::Null) << answer["connection"].strText;
            EXPECT_NE(answer["hrResult"].strText, "0x00000000");
        }
    }
}

// exclctl queries started at once are all answered, round after round.
TEST(ExclctlTest, QueriesStartedTogetherAreAllAnswered)
{
    constexpr int kRounds = 4;
    CHostFolder host;
    host.SetLists({L"Office LAN"}, {}, {});
    for (const size_t cRuns : {3u, 6u})
    {
        int cRoundsAllAnswered = 0;
        for (int iRound = 0; iRound < kRounds; ++iRound)
        {
            std::vector<std::future<CCaptured>> runs;
            for (size_t i = 0; i < cRuns; ++i)
                runs.push_back(std::async(std::launch::async, [&] {
                    return RunCaptured(host.Exclctl(), L"query \"Office LAN\"");
                }));
            bool fAll = true;
            for (auto& run : runs)
            {
                const CCaptured captured = run.get();
                const bool fAnswered = captured.dwExit == 0 && captured.strOut == "\"Office LAN\": firewall off\n";
                EXPECT_TRUE(fAnswered) << cRuns << " at once, round " << iRound << ": exit " << captured.dwExit
                                       << " " << captured.strOut << captured.strErr;
                fAll = fAll && fAnswered;
            }
            // A round not answered costs a whole start bound: the rest would
            // only repeat it.
            if (!fAll)
                break;
            ++cRoundsAllAnswered;
        }
        EXPECT_EQ(cRoundsAllAnswered, kRounds) << cRuns << " at once";
    }
}

// Every answer came; the server the query started is slow to end (past the
// close bound): the answers stand, and the query succeeds.
TEST(ExclctlTest, AServerSlowToEndKeepsTheAnswersItGave)
{
    CHostFolder host;
    const std::wstring strFake = host.Scratch().File(L"fakeprobe.exe");
    ASSERT_TRUE(CopyProgram(kFakeExclprobePath, strFake));
    const std::wstring strPidFile = host.Scratch().File(L"fake.pid");
    const std::wstring strLinger = L"exclhost-test-linger-" + std::to_wstring(::GetCurrentProcessId());
    const CUniqueHandle hLinger(::CreateEventW(nullptr, TRUE, FALSE, strLinger.c_str()));
    ASSERT_TRUE(hLinger) << ::GetLastError();
    CCaptured run;
    {
        CScopedEnvironment mode(L"EXCLHOST_FAKE_MODE", L"serve-then-linger");
        CScopedEnvironment pid(L"EXCLHOST_FAKE_PID", strPidFile.c_str());
        CScopedEnvironment linger(L"EXCLHOST_FAKE_LINGER", strLinger.c_str());
        run = RunCaptured(host.Exclctl(), L"--exclprobe \"" + strFake + L"\" query N");
    }
    ::SetEvent(hLinger.Get());
    EXPECT_EQ(run.dwExit, 0u) << run.strOut << run.strErr;
    EXPECT_EQ(run.strOut, "\"N\": firewall on\n") << run.strErr;
    // The fake is left to end before its folder goes.
    std::string strPid;
    ASSERT_TRUE(ReadBytes(strPidFile, &strPid));
    const CUniqueHandle hFake(::OpenProcess(SYNCHRONIZE, FALSE, std::stoul(strPid)));
    if (hFake)
    {
        EXPECT_EQ(::WaitForSingleObject(hFake.Get(), 10000), WAIT_OBJECT_0);
    }
}
