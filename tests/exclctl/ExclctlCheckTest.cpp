// exclctl check: a detection rule's answer from a read alone. 0 only when the
// connection is as asked in every current profile, 1 only when a full read
// found it not so, and every failure another status.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Contract.h"
#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "Scratch.h"
#include "exclhost.h"

namespace
{
const long kPublicAndPrivate = Contract::kPublic | Contract::kPrivate;

struct CCheckCase
{
    const char* pszWhat;
    std::vector<std::wstring> pub, priv, domain;
    long lMask;
    DWORD dwExit;
    std::function<void(Standin::CState*)> fnArrange; // faults, the modify state
    std::wstring strArgs;
    const char* pszAsAsked; // the JSON's asAsked: "true", "false" or "null"
    std::string strSaid;    // in the text form's stdout (exit 0) or stderr (otherwise)
};

void AddFault(Standin::CState* pState, Standin::ECall call, long lProfile)
{
    pState->faults.push_back(Fault(call).Profile(lProfile).Fails(E_ACCESSDENIED));
}

// No set ran and no list was written: the stand-in saw no put, and no name
// file was left.
void ExpectReadOnly(const CHostFolder& host)
{
    for (const auto& strLine : host.Standin().Log())
        EXPECT_NE(strLine.rfind(L"put ", 0), 0u) << Utf8(strLine);
    EXPECT_FALSE(FileExists(host.NameFile()));
}
} // namespace

TEST(ExclctlCheckTest, ExitsByWhetherTheListsAreAsAsked)
{
    const auto none = [](Standin::CState*) {};
    const CCheckCase kCases[] = {
        {"already off", {L"Office LAN"}, {L"Office LAN"}, {}, kPublicAndPrivate, 0, none, L"check off \"Office LAN\"",
         "true", "as asked: firewall off for \"Office LAN\" in every current profile"},
        {"not off in one profile", {L"Office LAN"}, {}, {}, kPublicAndPrivate, 1, none, L"check off \"Office LAN\"",
         "false", "not as asked: firewall on for \"Office LAN\" in private (off was asked)"},
        {"off only in another case", {L"office lan"}, {L"Office LAN"}, {}, kPublicAndPrivate, 1, none,
         L"check off \"Office LAN\"", "false", "in public"},
        {"a profile that is not current is not looked at", {L"Office LAN"}, {L"Office LAN"}, {}, kPublicAndPrivate, 0,
         [](Standin::CState* p) { AddFault(p, Standin::ECall::Get, Contract::kDomain); }, L"CHECK OFF \"Office LAN\"",
         "true", "as asked"},
        {"already on", {L"Home Wi-Fi"}, {}, {L"Office LAN"}, kPublicAndPrivate, 0, none, L"check on \"Office LAN\"",
         "true", "as asked: firewall on for \"Office LAN\""},
        {"not on in one profile", {}, {L"Office LAN"}, {}, kPublicAndPrivate, 1, none, L"check on \"Office LAN\"",
         "false", "firewall off for \"Office LAN\" in private (on was asked)"},
        // "In every current profile" needs one read: with none, the check cannot say.
        {"no current profile", {L"Office LAN"}, {}, {}, 0, 19, none, L"check off \"Office LAN\"", "null",
         "no profile is current, so no list was read"},
        {"no current profile, asked on", {}, {}, {}, 0, 19, none, L"check on \"Office LAN\"", "null",
         "no profile is current"},
        {"a mask of no known profile", {L"Office LAN"}, {L"Office LAN"}, {L"Office LAN"}, 8, 19, none,
         L"check off \"Office LAN\"", "null", "the current profile mask 0x8 names none of the profiles"},
        {"a current list unreadable", {L"Office LAN"}, {L"Office LAN"}, {}, kPublicAndPrivate, 19,
         [](Standin::CState* p) { AddFault(p, Standin::ECall::Get, Contract::kPrivate); }, L"check off \"Office LAN\"",
         "null", "the private list cannot be read"},
        {"a current list unreadable, the name absent elsewhere", {}, {}, {}, kPublicAndPrivate, 19,
         [](Standin::CState* p) { AddFault(p, Standin::ECall::Get, Contract::kPublic); }, L"check on \"Office LAN\"",
         "null", "the public list cannot be read"},
        {"policy object missing", {}, {}, {}, kPublicAndPrivate, 19,
         [](Standin::CState* p) { AddFault(p, Standin::ECall::Create, 0); }, L"check on \"Office LAN\"", "null",
         "cannot read the firewall policy"},
        {"Group Policy overrides the lists", {L"Office LAN"}, {L"Office LAN"}, {}, kPublicAndPrivate, 19,
         [](Standin::CState* p) { p->lModifyState = EXCLHOST_MODIFY_STATE_GP_OVERRIDE; },
         L"check off \"Office LAN\"", "null", "Group Policy overrides the local lists"},
        {"modify state unreadable", {}, {}, {}, kPublicAndPrivate, 19,
         [](Standin::CState* p) { AddFault(p, Standin::ECall::ModifyState, 0); }, L"check on \"Office LAN\"",
         "null", "modify state could not be read"},
        {"a name no set could write", {}, {}, {}, kPublicAndPrivate, 10, none, L"check on \"\"", "null",
         "cannot check \"\": the name is empty, and no connection has an empty name (0xA0040214)"},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const auto arrange = [&host, &c] {
            host.SetLists(c.pub, c.priv, c.domain);
            Standin::CState state = host.Standin().State();
            state.lMask = c.lMask;
            c.fnArrange(&state);
            host.Standin().SetState(state);
            host.Standin().ClearLog();
        };
        // Programs that are not there: a check that started one would fail.
        const std::wstring strArgs = L"--exclset nothing.exe --exclprobe nothing.exe " + c.strArgs;
        arrange();
        const CCaptured plain = RunCaptured(host.Exclctl(), strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strOut << plain.strErr;
        if (c.dwExit == 0)
        {
            EXPECT_NE(plain.strOut.find(c.strSaid), std::string::npos) << plain.strOut;
            EXPECT_EQ(plain.strErr, "");
        }
        else
        {
            EXPECT_EQ(plain.strErr.rfind("exclctl: ", 0), 0u) << plain.strErr;
            EXPECT_NE(plain.strErr.find(c.strSaid), std::string::npos) << plain.strErr;
            // Said once, on stderr; a set's sentence is no check's.
            const std::string strBoth = plain.strOut + plain.strErr;
            EXPECT_EQ(strBoth.find("not as asked"), strBoth.rfind("not as asked")) << strBoth;
            EXPECT_EQ(strBoth.find("a set needs"), std::string::npos) << strBoth;
        }
        ExpectReadOnly(host);
        arrange();
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + strArgs), c.dwExit);
        EXPECT_EQ(json["command"].strText, "check");
        const CJsonValue& asAsked = json["asAsked"];
        const std::string strAsAsked = asAsked.kind == CJsonValue::EKind::Null ? "null"
                                       : asAsked.kind != CJsonValue::EKind::Bool ? "not a bool"
                                       : asAsked.fValue                          ? "true"
                                                                                 : "false";
        EXPECT_EQ(strAsAsked, c.pszAsAsked);
        if (c.dwExit == 1)
        {
            EXPECT_EQ(json["error"]["reason"].strText, "notAsAsked");
        }
        ExpectReadOnly(host);
    }
}

// What follows check is "off" or "on" and one name; anything else runs nothing.
TEST(ExclctlCheckTest, OffOrOnAndOneNameElseAUsageError)
{
    CHostFolder host;
    const struct
    {
        std::wstring strArgs;
        std::string strFirstLine;
    } kCases[] = {
        {L"check maybe N", "exclctl: check is followed by off or on, not by \"maybe\"\n"},
        {L"check off", "exclctl: check off needs the name of a connection: exclctl check off NAME\n"},
        {L"CHECK ON", "exclctl: check on needs the name of a connection: exclctl check on NAME\n"},
        {L"check", "exclctl: check is followed by off or on and the name of a connection: exclctl check off NAME\n"},
        {L"check on A B", "exclctl: wrong number of names for check: 3 given\n"},
        {L"--what-if check off N", "exclctl: option \"--what-if\" is for off, on, reconcile and restore, not for check\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Utf8(c.strArgs));
        host.SetLists({L"N"}, {L"N"}, {});
        const CCaptured run = RunCaptured(host.Exclctl(), c.strArgs);
        EXPECT_EQ(run.dwExit, 2u);
        EXPECT_EQ(run.strErr.substr(0, run.strErr.find('\n') + 1), c.strFirstLine) << run.strErr;
        EXPECT_EQ(host.Standin().Log(), std::vector<std::wstring>());
    }
}
