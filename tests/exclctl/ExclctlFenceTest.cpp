// exclctl and the administrators' fence: a refused off exits 21 and says the
// policy value and why (the adapter's description, or the reason), in text
// and JSON alike; show and connections say whether a fence is in force, its
// patterns, and per connection whether an off is allowed.
//
// These tests write the machine's policy (HKLM of the build tree's prefix,
// which every test reads): they run alone (RUN_SERIAL), and each leaves no
// policy behind. Under Wine an adapter's description and its connection name
// are both the interface's name: "lo" is always there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "ExclctlRun.h"
#include "HostFolder.h"
#include "MachinePolicy.h"
#include "Platform.h"
#include "Scratch.h"
#include "TextUtf8.h"

namespace
{
// The value's path as text shows it, and as JSON escapes it.
constexpr char kValueText[] = "\"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\"";
constexpr char kValueJson[] = "HKLM\\\\SOFTWARE\\\\Policies\\\\exclfw\\\\AllowedAdapters";

using ExclctlFenceTest = MachinePolicy::CWineLoPolicyTest;

using MachinePolicy::EPolicyKind;
using MachinePolicy::WritePolicy;

struct CRefusalCase
{
    const char* pszWhat;
    EPolicyKind kind;
    std::vector<std::wstring> patterns;
    const wchar_t* pszArgs;
    const char* pszHeadline;    //!< how the text's failure begins
    const char* pszDescription; //!< JSON's adapterDescription; nullptr: null (no adapter looked at, or none has the name)
    const char* pszReason;      //!< what the reason says
};

TEST_F(ExclctlFenceTest, ARefusedOffExits21NamingThePolicyAndWhy)
{
    const CRefusalCase cases[] = {
        {"the adapter matches no pattern", EPolicyKind::List, {L"eth*"}, L"off lo",
         "exclctl: the administrators' fence refused switching the firewall off for \"lo\": ", "lo",
         "the adapter \\\"lo\\\" of that connection name matches no pattern"},
        {"no adapter has the name", EPolicyKind::List, {L"*"}, L"off N",
         "exclctl: the administrators' fence refused switching the firewall off for \"N\": ", nullptr,
         "no adapter has that connection name"},
        {"the policy cannot be read", EPolicyKind::Dword, {}, L"off lo",
         "exclctl: the administrators' fence refused switching the firewall off for \"lo\": ", nullptr,
         "could not be read"},
        {"a what-if", EPolicyKind::List, {L"eth*"}, L"--what-if off lo",
         "exclctl: what if: switching the firewall off for \"lo\" would be refused by the administrators' fence: ",
         "lo", "matches no pattern"},
    };
    for (const CRefusalCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        WritePolicy(c.kind, c.patterns);
        CHostFolder host;
        host.SetLists({}, {}, {});
        const CCaptured text = RunCaptured(host.Exclctl(), c.pszArgs);
        EXPECT_EQ(text.dwExit, 21u) << text.strOut << text.strErr;
        EXPECT_EQ(text.strErr.rfind(c.pszHeadline, 0), 0u) << text.strErr;
        EXPECT_NE(text.strErr.find(std::string("(policy value ") + kValueText + ")"), std::string::npos)
            << text.strErr;
        EXPECT_NE(text.strErr.find("(0xA004021A)"), std::string::npos) << text.strErr;

        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), std::wstring(L"--json ") + c.pszArgs), 21);
        EXPECT_EQ(json["error"]["reason"].strText, "refusedByPolicy");
        EXPECT_EQ(json["exclsetExitCode"].kind, CJsonValue::EKind::Null) << "exclset was started";
        const CJsonValue& refusal = json["refusedByPolicy"];
        ASSERT_EQ(refusal.kind, CJsonValue::EKind::Object);
        EXPECT_EQ(refusal["policyValue"].strText, kValueJson);
        if (c.pszDescription)
        {
            EXPECT_EQ(refusal["adapterDescription"].strText, c.pszDescription);
        }
        else
        {
            EXPECT_EQ(refusal["adapterDescription"].kind, CJsonValue::EKind::Null);
        }
        EXPECT_NE(refusal["reason"].strText.find(c.pszReason), std::string::npos) << refusal["reason"].strText;
        // The text says what the JSON says.
        EXPECT_NE(json["error"]["message"].strText.find(refusal["reason"].strText), std::string::npos);
        EXPECT_TRUE(host.Standin().Log().empty()) << "the lists were touched";
        EXPECT_FALSE(FileExists(host.NameFile()));
    }
    // An on is never refused; an allowed off is made.
    WritePolicy(EPolicyKind::List, {L"eth*", L"L?"});
    CHostFolder host;
    host.SetLists({}, {}, {});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json off lo"), 0);
    EXPECT_EQ(json["refusedByPolicy"].kind, CJsonValue::EKind::Null);
    EXPECT_EQ(host.Names(Contract::kPublic), std::vector<std::wstring>{L"lo"});
    WritePolicy(EPolicyKind::List, {});
    EXPECT_EQ(RunCaptured(host.Exclctl(), L"on lo").dwExit, 0u);
    EXPECT_EQ(host.Names(Contract::kPublic), std::vector<std::wstring>());
}

struct CDisplayCase
{
    const char* pszWhat;
    const char* pszFenceLine; //!< show's and connections' line, after "administrators' fence: "
    const char* pszState;
    const char* pszLoSays; //!< what connections says of lo's off
    std::vector<std::wstring> patterns;
    EPolicyKind kind;
    bool fEveryOffRefused;
    bool fLoOffAllowed;
};

TEST_F(ExclctlFenceTest, ShowAndConnectionsSayTheFence)
{
    const CDisplayCase cases[] = {
        {"in force, lo allowed",
         "in force (\"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\"): an off only for a connection of an "
         "adapter whose description matches \"eth*\", \"L?\"\n",
         "inForce", "; off allowed by the fence (\"L?\")", {L"eth*", L"L?"}, EPolicyKind::List, false, true},
        {"in force, lo refused",
         "in force (\"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\"): an off only for a connection of an "
         "adapter whose description matches \"eth*\"\n",
         "inForce", "; off refused by the fence", {L"eth*"}, EPolicyKind::List, false, false},
        {"an empty list",
         "in force (\"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\"): no pattern, so no off is allowed\n",
         "inForce", "; off refused by the fence", {}, EPolicyKind::List, false, false},
        {"unreadable",
         "the policy value \"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters\" cannot be read (",
         "unreadable", "; off refused by the fence", {}, EPolicyKind::Dword, true, false},
    };
    for (const CDisplayCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        WritePolicy(c.kind, c.patterns);
        CHostFolder host;
        host.SetLists({}, {}, {});
        const std::string strLine = std::string("administrators' fence: ") + c.pszFenceLine;
        for (const wchar_t* pszCommand : {L"show", L"connections"})
        {
            SCOPED_TRACE(Utf8(pszCommand));
            const CCaptured text = RunCaptured(host.Exclctl(), pszCommand);
            EXPECT_EQ(text.dwExit, 0u) << text.strErr;
            EXPECT_NE(text.strOut.find(strLine), std::string::npos) << text.strOut;
            if (c.fEveryOffRefused)
            {
                EXPECT_NE(text.strOut.find("): every off is refused\n"), std::string::npos) << text.strOut;
            }
            const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), std::wstring(L"--json ") + pszCommand), 0);
            const CJsonValue& fence = json["fence"];
            ASSERT_EQ(fence.kind, CJsonValue::EKind::Object);
            EXPECT_EQ(fence["state"].strText, c.pszState);
            EXPECT_EQ(fence["policyValue"].strText, kValueJson);
            std::vector<std::string> patterns;
            for (const auto& item : fence["patterns"].items)
                patterns.push_back(item.strText);
            std::vector<std::string> expected;
            for (const auto& str : c.patterns)
                expected.push_back(Utf8(str));
            EXPECT_EQ(patterns, c.kind == EPolicyKind::List ? expected : std::vector<std::string>());
            EXPECT_EQ(fence["everyOffRefused"].fValue, c.fEveryOffRefused);
            if (std::wstring(pszCommand) != L"connections")
                continue;
            EXPECT_NE(text.strOut.find(std::string("  \"lo\": firewall on") + c.pszLoSays + "  ("), std::string::npos)
                << text.strOut;
            bool fFound = false;
            for (const auto& connection : json["connections"].items)
            {
                if (connection["name"].strText != "lo")
                    continue;
                fFound = true;
                EXPECT_EQ(connection["offAllowed"].kind, CJsonValue::EKind::Bool);
                EXPECT_EQ(connection["offAllowed"].fValue, c.fLoOffAllowed);
                if (c.fLoOffAllowed)
                {
                    EXPECT_EQ(connection["offAllowedBy"].strText, "L?");
                }
                else
                {
                    EXPECT_EQ(connection["offAllowedBy"].kind, CJsonValue::EKind::Null);
                }
            }
            EXPECT_TRUE(fFound) << "no connection lo";
        }
    }
    // With no policy every off is allowed, and the connections' lines are as ever.
    MachinePolicy::Remove();
    CHostFolder host;
    host.SetLists({}, {}, {});
    const CCaptured text = RunCaptured(host.Exclctl(), L"connections");
    EXPECT_NE(text.strOut.find(std::string("administrators' fence: none (no policy value ") + kValueText +
                               "): every off is allowed\n"),
              std::string::npos)
        << text.strOut;
    EXPECT_EQ(text.strOut.find("fence ("), std::string::npos) << text.strOut;
    EXPECT_EQ(text.strOut.find("off refused"), std::string::npos) << text.strOut;
}
} // namespace
