// Request and reply, one connection per case: what the host gets back for
// what it sends, including requests shorter than a record, which meet what
// the previous reply left in the worker's record.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProbeClient.h"
#include "ProbeModel.h"
#include "ProbeRun.h"

namespace
{
struct CExchange
{
    std::string strRequest;
    HRESULT hrExpected;
    bool fOnExpected;
};

struct CProtocolCase
{
    const char* pszName;
    std::function<Standin::CState()> makeState;
    std::vector<CExchange> exchanges;
};

std::string Ask(const std::wstring& strName, HRESULT hrResult = 0, LONG bFirewallOn = 0)
{
    return Bytes(Request(strName, hrResult, bFirewallOn));
}

std::string Cut(const std::string& strRequest, size_t cb)
{
    return strRequest.substr(0, cb);
}

constexpr wchar_t kFullNameText[] = L"Ethernet adapter on the docking station of the second floor, LAN 2";
static_assert(sizeof(kFullNameText) / sizeof(WCHAR) == kConnectionChars + 1, "fills the field exactly");
const std::wstring kFullName = kFullNameText;

Standin::CState Public(std::initializer_list<std::wstring> names, long lMask = 4)
{
    Standin::CState state;
    state.lMask = lMask;
    state.ListOf(4) = Names(names);
    return state;
}

Standin::CFault Fault(Standin::ECall call, long lProfile, HRESULT hr, unsigned cTimes = 0)
{
    Standin::CFault fault;
    fault.call = call;
    fault.lProfile = lProfile;
    fault.hr = hr;
    fault.cTimes = cTimes;
    return fault;
}

const std::vector<CProtocolCase>& Cases()
{
    static const std::vector<CProtocolCase> s_cases = {
        {"NameFillingTheFieldEndsWithIt",
         [] { return Public({kFullName}); },
         // 'X' right behind the field would lengthen a name read past it.
         {{Ask(kFullName, 0, L'X'), S_OK, false},
          {Ask(kFullName.substr(0, 65)), S_OK, true}}},
        {"EmptyNameIsAskedForLikeAnyOther",
         [] { return Public({L"", L"A"}); },
         {{Ask(std::wstring(L"\0Junk", 5)), S_OK, false}, {Ask(L"A"), S_OK, false}, {Ask(L"B"), S_OK, true}}},
        {"EmptyNameNotListedIsOn",
         [] { return Public({L"A"}); },
         {{Ask(L""), S_OK, true}}},
        {"FirstShortRequestFindsZerosBehindIt",
         [] { return Public({L"Home"}); },
         {{Cut(Ask(L"Home Office"), 4 + 4 * 2), S_OK, false}}},
        {"ShortRequestsMeetThePreviousReply",
         [] { return Public({L"Office LAN", L"Worice LAN"}); },
         {{Ask(L"Home"), S_OK, true},
          {Ask(L"Office LAN"), S_OK, false},
          {Cut(Ask(L"", static_cast<HRESULT>(0xDEADBEEF)), 4), S_OK, false}, // Office LAN again
          {Cut(Ask(L"Wor"), 4 + 3 * 2), S_OK, false},                        // Worice LAN
          {Cut(Ask(L"X"), 4 + 2), S_OK, true},                               // Xorice LAN
          {Cut(Ask(L"W"), 5), S_OK, false},                                  // low byte only: Worice LAN
          {Cut(Ask(L""), 1), S_OK, false}}},
        {"RequestFieldsMakeNoDifference",
         [] { return Public({L"A"}); },
         {{Ask(L"A", static_cast<HRESULT>(0xDEADBEEF), 1), S_OK, false},
          {Ask(L"B", E_FAIL, 0), S_OK, true},
          {Ask(L"A", S_OK, -1), S_OK, false},
          {Ask(L"B", S_OK, 0x7FFFFFFF), S_OK, true}}},
        {"OffWhenAnyCurrentProfileListsTheName",
         [] {
             Standin::CState state;
             state.lMask = 4 | 2;
             state.ListOf(4) = Names({L"P"});
             state.ListOf(2) = Names({L"Q"});
             state.ListOf(1) = Names({L"D"});
             return state;
         },
         {{Ask(L"P"), S_OK, false},
          {Ask(L"Q"), S_OK, false},
          {Ask(L"D"), S_OK, true},  // that profile is not current
          {Ask(L"p"), S_OK, true},  // letter case counts
          {Ask(L"Q "), S_OK, true}}}, // nothing is trimmed
        {"NoCurrentProfileIsOnForEveryName",
         [] { return Public({L"A"}, 0); },
         {{Ask(L"A"), S_OK, true}}},
        {"FailingListReadReachesTheHost",
         [] {
             Standin::CState state;
             state.lMask = 4 | 2;
             state.ListOf(2) = Names({L"Q"});
             state.faults = {Fault(Standin::ECall::Get, 4, E_ACCESSDENIED)};
             return state;
         },
         // The other profile is still read: off where it lists the name.
         {{Ask(L"Q"), E_ACCESSDENIED, false}, {Ask(L"Z"), E_ACCESSDENIED, true}}},
        {"FailingMaskReadReachesTheHost",
         [] {
             Standin::CState state = Public({L"A"});
             state.faults = {Fault(Standin::ECall::Mask, 0, E_FAIL)};
             return state;
         },
         {{Ask(L"A"), E_FAIL, true}}},
        {"MissingPolicyObjectReachesTheHost",
         [] {
             Standin::CState state = Public({L"A"});
             state.faults = {Fault(Standin::ECall::Create, 0, REGDB_E_CLASSNOTREG)};
             return state;
         },
         {{Ask(L"A"), REGDB_E_CLASSNOTREG, true}, {Ask(L"B"), REGDB_E_CLASSNOTREG, true}}},
        {"EachRequestAsksAfresh",
         [] {
             Standin::CState state = Public({L"A"});
             state.faults = {Fault(Standin::ECall::Get, 0, E_OUTOFMEMORY, 1)};
             return state;
         },
         {{Ask(L"A"), E_OUTOFMEMORY, true}, {Ask(L"A"), S_OK, false}}},
    };
    return s_cases;
}

// Names the case in test lists instead of dumping its bytes.
void PrintTo(const CProtocolCase& testCase, std::ostream* pos)
{
    *pos << testCase.pszName;
}

class ProbeReply : public ::testing::TestWithParam<CProtocolCase>
{
};

TEST_P(ProbeReply, AnswersEachRequestAndSendsTheNameBytesBack)
{
    const CProtocolCase& testCase = GetParam();
    CProbeRun run;
    run.SetState(testCase.makeState());
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    CRecordModel record;
    for (size_t i = 0; i < testCase.exchanges.size(); ++i)
    {
        const CExchange& exchange = testCase.exchanges[i];
        SCOPED_TRACE("exchange " + std::to_string(i) + ", " + std::to_string(exchange.strRequest.size()) +
                     " bytes");
        record.Read(exchange.strRequest);
        FirewallPipeMessage reply;
        ASSERT_TRUE(ParseReply(client.Ask(exchange.strRequest), &reply));
        EXPECT_EQ(reply.hrResult, exchange.hrExpected);
        EXPECT_EQ(reply.bFirewallOn, exchange.fOnExpected ? 1 : 0);
        EXPECT_EQ(Bytes(reply).substr(4, 132), record.NameBytes());
        record.Answer(reply.hrResult, reply.bFirewallOn != 0);
    }

    client.Close();
    EXPECT_EQ(run.WaitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(exclprobe, ProbeReply, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CProtocolCase>& info) {
                             return std::string(info.param.pszName);
                         });
} // namespace
