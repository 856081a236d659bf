// exclctl connections against the platform's own interface table, the
// warnings before a set, and Group Policy said wherever the lists are shown.

// In this order: iphlpapi.h declares the interface table only after ws2ipdef.h.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ExclctlRun.h"
#include "FaultBuilder.h"
#include "HostFolder.h"
#include "HostSession.h"
#include "MachineConnections.h"

namespace
{
struct CFreeMibTable
{
    void operator()(PMIB_IF_TABLE2 pTable) const { ::FreeMibTable(pTable); }
};

// The connections as this process reads the platform's interface table,
// without the filter layers a driver stacks on an adapter.
std::vector<std::wstring> PlatformConnections()
{
    std::vector<std::wstring> names;
    PMIB_IF_TABLE2 pRaw = nullptr;
    const DWORD dwError = ::GetIfTable2(&pRaw);
    EXPECT_EQ(dwError, static_cast<DWORD>(NO_ERROR));
    if (dwError != NO_ERROR)
        return names;
    const std::unique_ptr<MIB_IF_TABLE2, CFreeMibTable> table(pRaw);
    for (ULONG i = 0; i < table->NumEntries; ++i)
    {
        if (!table->Table[i].InterfaceAndOperStatusFlags.FilterInterface)
            names.emplace_back(table->Table[i].Alias);
    }
    return names;
}

std::wstring Upper(std::wstring str)
{
    ::CharUpperBuffW(&str[0], static_cast<DWORD>(str.size()));
    return str;
}

// A connection whose name changes in upper case, and that name in upper case.
bool CaseOnlyName(const std::vector<std::wstring>& names, std::wstring* pstrOriginal, std::wstring* pstrOther)
{
    for (const auto& strName : names)
    {
        if (Upper(strName) != strName && std::count(names.begin(), names.end(), Upper(strName)) == 0)
        {
            *pstrOriginal = strName;
            *pstrOther = Upper(strName);
            return true;
        }
    }
    return false;
}

struct CStale
{
    std::string strProfile;
    std::string strName;
    std::string strOtherCase; // "" for none
    bool operator<(const CStale& other) const
    {
        return std::tie(strProfile, strName, strOtherCase) <
               std::tie(other.strProfile, other.strName, other.strOtherCase);
    }
    bool operator==(const CStale& other) const { return !(*this < other) && !(other < *this); }
};

std::ostream& operator<<(std::ostream& os, const CStale& stale)
{
    return os << stale.strProfile << ":" << stale.strName << "/" << stale.strOtherCase;
}
} // namespace

// Every connection the platform has, once, with the server's answer for it;
// then each list entry that names none: a removed adapter, another case (and
// which connection it names so), the domain list's "D".
TEST(ExclctlConnectionsTest, ThePlatformsConnectionsAndTheStaleEntries)
{
    const std::vector<std::wstring> platform = PlatformConnections();
    std::wstring strOriginal;
    std::wstring strOther;
    if (platform.empty() || !CaseOnlyName(platform, &strOriginal, &strOther))
        GTEST_SKIP() << "no connection here whose name has a case to change";
    const std::wstring& strExact = platform.front();
    CHostFolder host;
    host.SetLists({strExact, L"Removed Adapter", strOther}, {}, {L"D"});
    const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json connections"), 0);

    std::multiset<std::string> expectedNames;
    for (const auto& strName : platform)
        expectedNames.insert(Utf8(strName));
    std::multiset<std::string> listed;
    for (const auto& connection : json["connections"].items)
    {
        listed.insert(connection["name"].strText);
        EXPECT_EQ(connection["hrAsked"].strText, "0x00000000") << connection["name"].strText;
        EXPECT_EQ(connection["firewallOn"].fValue, connection["name"].strText != Utf8(strExact))
            << connection["name"].strText;
    }
    EXPECT_EQ(listed, expectedNames);

    std::vector<CStale> stale;
    for (const auto& entry : json["staleEntries"].items)
        stale.push_back({entry["profile"].strText, entry["name"].strText,
                         entry["otherCase"].kind == CJsonValue::EKind::Null ? "" : entry["otherCase"].strText});
    std::vector<CStale> expected = {{"public", "Removed Adapter", ""}, {"public", Utf8(strOther), Utf8(strOriginal)}};
    if (expectedNames.count("D") == 0)
        expected.push_back({"domain", "D", ""});
    EXPECT_EQ(stale, expected);

    const CCaptured plain = RunCaptured(host.Exclctl(), L"CONNECTIONS");
    EXPECT_EQ(plain.dwExit, 0u) << plain.strErr;
    EXPECT_NE(plain.strOut.find("  \"" + Utf8(strExact) + "\": firewall off"), std::string::npos) << plain.strOut;
    EXPECT_NE(plain.strOut.find("  public: \"" + Utf8(strOther) + "\" (only in another case: \"" +
                                Utf8(strOriginal) + "\")"),
              std::string::npos)
        << plain.strOut;
}

// A name no connection has, or one has only in another case, is said before
// the set, which still runs and exits 0.
TEST(ExclctlConnectionsTest, WarningsBeforeASet)
{
    const std::vector<std::wstring> platform = PlatformConnections();
    std::wstring strOriginal;
    std::wstring strOther;
    if (platform.empty() || !CaseOnlyName(platform, &strOriginal, &strOther))
        GTEST_SKIP() << "no connection here whose name has a case to change";
    struct CWarningCase
    {
        std::wstring strName;
        std::string strKind; // "" for no warning
        std::string strMatches;
    };
    const CWarningCase kCases[] = {
        {strOriginal, "", ""},
        {strOther, "otherCase", Utf8(strOriginal)},
        {L"Removed Adapter", "noConnection", ""},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Utf8(c.strName));
        host.SetLists({}, {}, {L"D"});
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json off \"" + c.strName + L"\""), 0);
        EXPECT_EQ(host.Names(4), std::vector<std::wstring>{c.strName}) << "the set ran";
        const auto& warnings = json["warnings"].items;
        ASSERT_EQ(warnings.size(), c.strKind.empty() ? 0u : 1u);
        if (!c.strKind.empty())
        {
            EXPECT_EQ(warnings[0]["kind"].strText, c.strKind);
            EXPECT_EQ(warnings[0]["matches"].strText, c.strMatches);
        }
        host.SetLists({}, {}, {L"D"});
        const CCaptured plain = RunCaptured(host.Exclctl(), L"off \"" + c.strName + L"\"");
        EXPECT_EQ(plain.dwExit, 0u);
        EXPECT_EQ(plain.strOut.find("warning: ") != std::string::npos, !c.strKind.empty()) << plain.strOut;
        if (!c.strMatches.empty())
        {
            EXPECT_NE(plain.strOut.find("\"" + c.strMatches + "\" is, in another case"), std::string::npos)
                << plain.strOut;
        }
    }
}

// Whether the local lists decide, as the policy object's modify state says,
// in show, connections, a set's report and a query's answers alike; a failed
// read of it is said, and fails nothing.
TEST(ExclctlConnectionsTest, GroupPolicySaidEverywhere)
{
    struct CStateCase
    {
        const char* pszWhat;
        long lState;
        bool fFails;            // the read of the property fails
        std::string strWord;    // the JSON's "modifyState"; "" for null
        std::string strText;    // what the text says; "" for nothing
    };
    const CStateCase kCases[] = {
        {"ok", 0, false, "ok", ""},
        {"Group Policy", 1, false, "gpOverride", "Group Policy overrides the local lists"},
        {"inbound blocked", 2, false, "inboundBlocked", "all inbound traffic is blocked"},
        {"a value not known", 7, false, "unknown", "modify state is 7"},
        {"no answer", 0, true, "", "modify state could not be read"},
    };
    const std::wstring kCommands[] = {L"show", L"connections", L"off N", L"query N"};
    CHostFolder host;
    for (const auto& c : kCases)
    {
        for (const auto& strCommand : kCommands)
        {
            SCOPED_TRACE(std::string(c.pszWhat) + ", " + Utf8(strCommand));
            const auto arrange = [&] {
                host.SetLists({}, {}, {L"D"});
                Standin::CState state = host.Standin().State();
                state.lModifyState = c.lState;
                if (c.fFails)
                    state.faults.push_back(Fault(Standin::ECall::ModifyState).Fails(E_ACCESSDENIED));
                host.Standin().SetState(state);
            };
            arrange();
            const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + strCommand), 0);
            const CJsonValue& policy = strCommand == L"off N" ? json["report"]["localPolicy"] : json["localPolicy"];
            EXPECT_EQ(policy["modifyState"].kind == CJsonValue::EKind::Null ? "" : policy["modifyState"].strText,
                      c.strWord);
            EXPECT_EQ(policy["hr"].strText, c.fFails ? "0x80070005" : "0x00000000");
            arrange();
            const CCaptured plain = RunCaptured(host.Exclctl(), strCommand);
            EXPECT_EQ(plain.dwExit, 0u) << plain.strErr;
            if (c.strText.empty())
            {
                EXPECT_EQ(plain.strOut.find("modify state"), std::string::npos) << plain.strOut;
                EXPECT_EQ(plain.strOut.find("Group Policy"), std::string::npos) << plain.strOut;
            }
            else
            {
                EXPECT_NE(plain.strOut.find(c.strText), std::string::npos) << plain.strOut;
            }
        }
    }
}

// Each way connections can fail: the exit status and "ok" say it, and a
// connection that could not be asked says why in its row, as the failure does.
TEST(ExclctlConnectionsTest, EachFailureIsInTheStatusAndTheRows)
{
    enum class EArrange
    {
        BusyServer,
        MissingServer,
        UnreadableList,
    };
    struct CFailureCase
    {
        const char* pszWhat;
        EArrange arrange;
        DWORD dwExit;
        std::string strHrAsked; // every row's "hrAsked"
        std::string strSaid;    // in the failure's sentence
    };
    const CFailureCase kCases[] = {
        {"busy server", EArrange::BusyServer, 6, "0xA004020B", "Another client is using the query server"},
        {"missing server", EArrange::MissingServer, 6, "0xA0040207", "nothing.exe"},
        {"a list not read", EArrange::UnreadableList, 14, "0x00000000", "the domain list cannot be read"},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CHostSession holder;
        const std::wstring strArgs =
            std::wstring(c.arrange == EArrange::MissingServer ? L"--exclprobe nothing.exe " : L"") + L"connections";
        const auto arrange = [&] {
            host.SetLists({}, {}, {});
            if (c.arrange == EArrange::UnreadableList)
            {
                Standin::CState state = host.Standin().State();
                state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kDomain).Fails(E_ACCESSDENIED));
                host.Standin().SetState(state);
            }
        };
        if (c.arrange == EArrange::BusyServer)
        {
            ASSERT_EQ(holder.Open(host.Exclprobe().c_str()), S_OK);
        }
        arrange();
        const CJsonValue json = CheckJsonRun(RunCaptured(host.Exclctl(), L"--json " + strArgs), c.dwExit);
        EXPECT_NE(json["error"]["message"].strText.find(c.strSaid), std::string::npos)
            << json["error"]["message"].strText;
        for (const auto& connection : json["connections"].items)
            EXPECT_EQ(connection["hrAsked"].strText, c.strHrAsked) << connection["name"].strText;
        arrange();
        const CCaptured plain = RunCaptured(host.Exclctl(), strArgs);
        EXPECT_EQ(plain.dwExit, c.dwExit) << plain.strErr;
        EXPECT_EQ(plain.strOut.find("Call failed"), std::string::npos) << plain.strOut;
        if (c.arrange == EArrange::BusyServer && !json["connections"].items.empty())
        {
            EXPECT_NE(plain.strOut.find("not asked: Another client is using the query server"), std::string::npos)
                << plain.strOut;
        }
    }
}

TEST(ExclctlConnectionsTest, TypeWords)
{
    EXPECT_EQ(TypeWord(IF_TYPE_ETHERNET_CSMACD), L"ethernet");
    EXPECT_EQ(TypeWord(IF_TYPE_IEEE80211), L"wifi");
    EXPECT_EQ(TypeWord(IF_TYPE_SOFTWARE_LOOPBACK), L"loopback");
    EXPECT_EQ(TypeWord(IF_TYPE_TUNNEL), L"tunnel");
    EXPECT_EQ(TypeWord(244), L"mobile"); // IF_TYPE_WWANPP2
    EXPECT_EQ(TypeWord(53), L"type-53"); // IF_TYPE_PROP_VIRTUAL has no word
}

// Exact is the lists' own comparison and wins over an earlier connection in
// another case; another case says which connection's name would match.
TEST(ExclctlConnectionsTest, MatchIsExactOtherCaseOrNone)
{
    std::vector<CMachineConnection> connections(5);
    connections[0].strName = L"Office LAN";
    connections[1].strName = L"lan";
    connections[2].strName = L"LAN";
    connections[3].strName = L"B\x00FCro-Netz";
    connections[4].strName = L"Home Wi-Fi";

    struct CCase
    {
        std::wstring strName;
        ENameMatch match;
        std::wstring strConnection;
    };
    const CCase cases[] = {
        {L"Office LAN", ENameMatch::Exact, L"Office LAN"},
        {L"LAN", ENameMatch::Exact, L"LAN"},
        {L"lan", ENameMatch::Exact, L"lan"},
        {L"office lan", ENameMatch::OtherCase, L"Office LAN"},
        {L"OFFICE LAN", ENameMatch::OtherCase, L"Office LAN"},
        {L"Lan", ENameMatch::OtherCase, L"lan"},
        {L"B\x00DCRO-NETZ", ENameMatch::OtherCase, L"B\x00FCro-Netz"},
        {L"Office LAN ", ENameMatch::None, L""},
        {L"Office", ENameMatch::None, L""},
        {L"Home Wi-Fi\t", ENameMatch::None, L""},
        {std::wstring(L"LAN\0x", 5), ENameMatch::None, L""},
        {L"", ENameMatch::None, L""},
    };
    for (const CCase& test : cases)
    {
        std::wstring strMatch = L"left over";
        EXPECT_EQ(MatchConnection(test.strName, connections, &strMatch), test.match)
            << testing::PrintToString(test.strName);
        EXPECT_EQ(strMatch, test.strConnection) << testing::PrintToString(test.strName);
    }

    std::wstring strMatch;
    EXPECT_EQ(MatchConnection(L"", {}, &strMatch), ENameMatch::None);
    EXPECT_EQ(MatchConnection(L"LAN", {}, &strMatch), ENameMatch::None);
}
