// What a set reports it changed, per current profile, through the library
// and through exclctl's JSON; and a what-if that changes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "ProgramPath.h"
#include "SetLock.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
struct CReportCase
{
    const char* pszWhat;
    std::function<void(const CHostFolder&)> fnArrange;
    bool fFirewallOn;
    HRESULT hrSet;
    DWORD dwExit;              // exclctl's
    long lMask;                // as the report gives it
    DWORD adwChange[3];        // public, private, domain
    HRESULT hrNotRead;         // the hrList of a profile not read
    const char* apszWord[3];   // the JSON's "change", public, private, domain
};

void Arrange(const CHostFolder& host, long lMask, const std::vector<std::wstring>& pub,
             const std::vector<std::wstring>& priv, const std::vector<Standin::CFault>& faults = {})
{
    host.SetLists(pub, priv, {L"D"});
    Standin::CState state = host.Standin().State();
    state.lMask = lMask;
    state.faults = faults;
    host.Standin().SetState(state);
}

const CReportCase kReportCases[] = {
    {"added", [](const CHostFolder& h) { Arrange(h, 6, {}, {L"A"}); }, false, S_OK, 0, 6,
     {EXCLHOST_CHANGE_ADDED, EXCLHOST_CHANGE_ADDED, EXCLHOST_CHANGE_NOT_CURRENT}, S_OK,
     {"added", "added", "notCurrent"}},
    {"removed and already so", [](const CHostFolder& h) { Arrange(h, 6, {L"A", L"N"}, {}); }, true, S_OK, 0, 6,
     {EXCLHOST_CHANGE_REMOVED, EXCLHOST_CHANGE_ALREADY_SO, EXCLHOST_CHANGE_NOT_CURRENT}, S_OK,
     {"removed", "alreadySo", "notCurrent"}},
    {"already so", [](const CHostFolder& h) { Arrange(h, 6, {L"N"}, {L"A", L"N"}); }, false, S_OK, 0, 6,
     {EXCLHOST_CHANGE_ALREADY_SO, EXCLHOST_CHANGE_ALREADY_SO, EXCLHOST_CHANGE_NOT_CURRENT}, S_OK,
     {"alreadySo", "alreadySo", "notCurrent"}},
    {"no current profile", [](const CHostFolder& h) { Arrange(h, 0, {}, {}); }, false, S_OK, 0, 0,
     {EXCLHOST_CHANGE_NOT_CURRENT, EXCLHOST_CHANGE_NOT_CURRENT, EXCLHOST_CHANGE_NOT_CURRENT}, S_OK,
     {"notCurrent", "notCurrent", "notCurrent"}},
    {"a list that cannot be read",
     [](const CHostFolder& h) {
         Arrange(h, 6, {}, {}, {Fault(Standin::ECall::Get).Profile(Contract::kPrivate).Fails(E_ACCESSDENIED)});
     },
     false,
     EXCLHOST_E_SET_FAILED, 4, 6, {EXCLHOST_CHANGE_ADDED, EXCLHOST_CHANGE_NOT_READ, EXCLHOST_CHANGE_NOT_CURRENT},
     E_ACCESSDENIED, {"added", "notRead", "notCurrent"}},
    {"a refused write",
     [](const CHostFolder& h) {
         Arrange(h, 6, {}, {}, {Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_ACCESSDENIED)});
     },
     false,
     EXCLHOST_E_SET_FAILED, 4, 6, {EXCLHOST_CHANGE_NOT_WRITTEN, EXCLHOST_CHANGE_ADDED, EXCLHOST_CHANGE_NOT_CURRENT},
     S_OK, {"notWritten", "added", "notCurrent"}},
};

// The set of "N" the case asks for, as its exclctl line.
std::wstring SetArgs(const CReportCase& c)
{
    return std::wstring(c.fFirewallOn ? L"on" : L"off") + L" N";
}
} // namespace

TEST(ExclhostSetReportTest, EachOutcomeThroughTheLibrary)
{
    CHostFolder host;
    const long kWalk[3] = {EXCLHOST_PROFILE_PUBLIC, EXCLHOST_PROFILE_PRIVATE, EXCLHOST_PROFILE_DOMAIN};
    for (const auto& c : kReportCases)
    {
        SCOPED_TRACE(c.pszWhat);
        c.fnArrange(host);
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", c.fFirewallOn, nullptr, &result), c.hrSet);
        EXPECT_EQ(result.hrReport, S_OK);
        EXPECT_EQ(result.lCurrentProfileTypes, c.lMask);
        EXPECT_EQ(result.hrModifyState, S_OK);
        EXPECT_EQ(result.lModifyState, EXCLHOST_MODIFY_STATE_OK);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(result.aProfiles[i].lProfileType, kWalk[i]);
            EXPECT_EQ(result.aProfiles[i].dwChange, c.adwChange[i]);
            EXPECT_EQ(result.aProfiles[i].hrList,
                      c.adwChange[i] == EXCLHOST_CHANGE_NOT_READ ? c.hrNotRead : S_OK);
        }
    }
}

TEST(ExclhostSetReportTest, EachOutcomeThroughExclctlJson)
{
    CHostFolder host;
    for (const auto& c : kReportCases)
    {
        SCOPED_TRACE(c.pszWhat);
        c.fnArrange(host);
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + SetArgs(c)), c.dwExit);
        const CJsonValue& report = json["report"];
        ASSERT_EQ(report.kind, CJsonValue::EKind::Object) << c.pszWhat;
        EXPECT_EQ(report["mask"].strText, std::to_string(c.lMask));
        EXPECT_EQ(report["nothingToChange"].fValue, c.lMask == 0);
        ASSERT_EQ(report["profiles"].items.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(report["profiles"].items[i]["change"].strText, c.apszWord[i]) << i;
        // The key names what was asked, failed run or not; none reads as the
        // state the connection is in now.
        EXPECT_EQ(json["asked"].strText, c.fFirewallOn ? "on" : "off");
        EXPECT_FALSE(json.Has("firewallOn"));
        // The text says the same, and a set with no current profile says so
        // without a headline of a switch that did not happen.
        c.fnArrange(host);
        const CCaptured plain = RunCaptured(host.Exclctl(), SetArgs(c));
        EXPECT_EQ(plain.dwExit, c.dwExit);
        if (c.lMask == 0)
        {
            EXPECT_NE(plain.strOut.find("no current profile: nothing to change for \"N\""), std::string::npos) << plain.strOut;
            EXPECT_EQ(plain.strOut.find("firewall off for"), std::string::npos) << plain.strOut;
        }
    }
}

// A host of version 1.0 sizes its result without the report: nothing is read
// for it (the library's reads run in an apartment of their own, the
// multi-threaded one; exclset's in its main STA).
TEST(ExclhostSetReportTest, AResultOfTheFirstSizeAsksForNoReads)
{
    CHostFolder host;
    for (const DWORD cbSize : {static_cast<DWORD>(EXCLHOST_SET_RESULT_V1_0_SIZE),
                               static_cast<DWORD>(sizeof(EXCLHOST_SET_RESULT))})
    {
        SCOPED_TRACE(cbSize);
        host.SetLists({}, {}, {L"D"});
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        result.cbSize = cbSize;
        result.hrReport = E_UNEXPECTED; // a 1.0 host's memory past its structure: left alone
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, nullptr, &result), S_OK);
        EXPECT_EQ(result.dwExitCode, 0u);
        size_t cLibraryReads = 0;
        for (const auto& strLine : host.Standin().Log())
        {
            if (strLine.find(L"apt=MTA") != std::wstring::npos && strLine.rfind(L"get ", 0) == 0)
                ++cLibraryReads;
        }
        EXPECT_EQ(cLibraryReads, cbSize == sizeof(EXCLHOST_SET_RESULT) ? 6u : 0u);
        EXPECT_EQ(result.hrReport, cbSize == sizeof(EXCLHOST_SET_RESULT) ? S_OK : E_UNEXPECTED);
    }
    // The 1.0 options: no flags, the default bounds.
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    options.cbSize = EXCLHOST_SET_OPTIONS_V1_0_SIZE;
    options.dwFlags = EXCLHOST_SET_WHAT_IF; // past the 1.0 size: not looked at
    host.SetLists({}, {}, {L"D"});
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), S_OK);
    EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"N"});
}

// A what-if changes nothing: the lists are as they were, the stand-in saw no
// write and no exclset (whose calls come from its main STA), no name file
// was written and the folder's lock file was never made; the report says
// what would change.
TEST(ExclhostSetReportTest, WhatIfChangesNothing)
{
    CHostFolder host;
    std::wstring strImage;
    ASSERT_EQ(ProgramPath::Full(host.Exclset().c_str(), &strImage), S_OK);
    const std::wstring strLock = SetLockPath(ProgramPath::FolderOf(strImage));
    const auto expectNothingChanged = [&] {
        EXPECT_EQ(host.Names(4), std::vector<std::wstring>{L"A"});
        EXPECT_EQ(host.Names(2), std::vector<std::wstring>{L"N"});
        for (const auto& strLine : host.Standin().Log())
        {
            EXPECT_NE(strLine.rfind(L"put ", 0), 0u) << Utf8(strLine);
            EXPECT_EQ(strLine.find(L"apt=MAINSTA"), std::wstring::npos) << Utf8(strLine);
        }
        EXPECT_FALSE(FileExists(host.NameFile()));
        EXPECT_FALSE(FileExists(strLock));
        EXPECT_EQ(host.RunningExclsets(), 0u);
    };

    host.SetLists({L"A"}, {L"N"}, {L"D"});
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    options.dwFlags = EXCLHOST_SET_WHAT_IF;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, &result), S_OK);
    EXPECT_EQ(result.dwExitCode, EXCLHOST_EXIT_CODE_NOT_RUN);
    EXPECT_EQ(result.aProfiles[0].dwChange, EXCLHOST_CHANGE_ADDED);
    EXPECT_EQ(result.aProfiles[1].dwChange, EXCLHOST_CHANGE_ALREADY_SO);
    expectNothingChanged();
    // A what-if has only its report to give.
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, nullptr), E_INVALIDARG);

    host.SetLists({L"A"}, {L"N"}, {L"D"});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json --what-if on N"), 0);
    EXPECT_TRUE(json["whatIf"].fValue);
    EXPECT_EQ(json["exclsetExitCode"].kind, CJsonValue::EKind::Null);
    EXPECT_EQ(json["report"]["profiles"].items[0]["change"].strText, "alreadySo");
    EXPECT_EQ(json["report"]["profiles"].items[1]["change"].strText, "removed");
    expectNothingChanged();
    const CCaptured plain = RunCaptured(host.Exclctl(), L"--WHAT-IF on N");
    EXPECT_EQ(plain.dwExit, 0u);
    EXPECT_NE(plain.strOut.find("private: would be removed"), std::string::npos) << plain.strOut;
    expectNothingChanged();
    // Only a set has a what-if.
    EXPECT_EQ(RunCaptured(host.Exclctl(), L"--what-if show").dwExit, 2u);
}

// A what-if answers from lists it read or not at all: a current profile's
// list it could not read fails it, in the library, in exclctl's status and in
// its JSON; a list that is not current does not count.
TEST(ExclhostSetReportTest, AWhatIfThatCouldNotReadAListFails)
{
    struct CCase
    {
        const char* pszWhat;
        long lFaultProfile;
        HRESULT hrExpected;
        DWORD dwExit;
    };
    const CCase kCases[] = {
        {"a current list", Contract::kPrivate, E_ACCESSDENIED, 4},
        {"the list of a profile not current", Contract::kDomain, S_OK, 0},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const auto arrange = [&] {
            Arrange(host, 6, {}, {}, {Fault(Standin::ECall::Get).Profile(c.lFaultProfile).Fails(E_ACCESSDENIED)});
        };
        arrange();
        EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
        options.dwFlags = EXCLHOST_SET_WHAT_IF;
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), L"N", FALSE, &options, &result), c.hrExpected);
        EXPECT_EQ(result.hrReport, S_OK) << "the report still says what was read";
        arrange();
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json --what-if off N"), c.dwExit);
        if (c.dwExit != 0)
        {
            EXPECT_EQ(json["error"]["reason"].strText, "setFailed");
            EXPECT_EQ(json["report"]["profiles"].items[1]["change"].strText, "notRead");
        }
        arrange();
        const CCaptured plain = RunCaptured(host.Exclctl(), L"--what-if off N");
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strOut << plain.strErr;
    }
}
