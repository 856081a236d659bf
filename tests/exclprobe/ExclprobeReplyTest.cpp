// Request and reply, one connection per case: what the host gets back for
// what it sends, including requests shorter than a record, which meet what
// the previous reply left in the worker's record, and with every policy call
// of a query failing in turn, each reply as the firewall model has it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Contract.h"
#include "FaultBuilder.h"
#include "ProbeModel.h"
#include "ProbeRun.h"
#include "RawQueryPipe.h"

namespace
{
struct CExchange
{
    CExchange(std::string strRequestIn, HRESULT hrExpectedIn, bool fOnExpectedIn,
              std::shared_ptr<const Standin::CState> pStateIn = nullptr, std::string strWhatIn = std::string())
        : strRequest(std::move(strRequestIn)), hrExpected(hrExpectedIn), fOnExpected(fOnExpectedIn),
          pStateBefore(std::move(pStateIn)), strWhat(std::move(strWhatIn))
    {
    }

    std::string strRequest;
    HRESULT hrExpected;
    bool fOnExpected;
    //! Saved before the request: the stand-in reads its state at every call.
    std::shared_ptr<const Standin::CState> pStateBefore;
    std::string strWhat;
};

struct CProtocolCase
{
    std::string strName;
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

Standin::CState Public(std::initializer_list<std::wstring> names, long lMask = Contract::kPublic)
{
    Standin::CState state;
    state.lMask = lMask;
    state.ListOf(Contract::kPublic) = Names(names);
    return state;
}

// Fault injection: each policy call of a query failing in turn, once or for
// ever, under several masks, with the name listed in no, one or several
// current profiles. One run per code and mask, the stand-in's state saved
// afresh for each row; the replies come from the firewall model.
struct CFaultCode
{
    const char* pszName;
    HRESULT hr;
};

const CFaultCode kFaultCodes[] = {
    {"AccessDenied", E_ACCESSDENIED},
    {"OutOfMemory", E_OUTOFMEMORY},
    {"RpcServerUnavailable", HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)},
};

const long kFaultMasks[] = {0, 4, 6, 7, 3};

struct CFaultPoint
{
    std::string strWhat;
    Standin::ECall call;
    long lProfile;
    unsigned cTimes; // 1: the first call only; 0: for ever
};

std::vector<CFaultPoint> QueryFaultPoints(long lMask)
{
    std::vector<CFaultPoint> points = {{"mask read once", Standin::ECall::Mask, 0, 1},
                                       {"mask read for ever", Standin::ECall::Mask, 0, 0}};
    bool fNotCurrentTaken = false;
    for (long lProfile : kProfileWalk)
    {
        const std::string strProfile = std::to_string(lProfile);
        if (lMask & lProfile)
        {
            points.push_back({"list " + strProfile + " read once", Standin::ECall::Get, lProfile, 1});
            points.push_back({"list " + strProfile + " read for ever", Standin::ECall::Get, lProfile, 0});
        }
        else if (!fNotCurrentTaken)
        {
            // Never read, so it never fires.
            points.push_back(
                {"list " + strProfile + " (not current) for ever", Standin::ECall::Get, lProfile, 0});
            fNotCurrentTaken = true;
        }
    }
    return points;
}

struct CListing
{
    std::string strWhat;
    std::vector<long> profiles;
};

// Where the asked name is listed: nowhere, in the first or the last current
// profile of the walk, or everywhere.
std::vector<CListing> Listings(long lMask)
{
    std::vector<long> current;
    for (long lProfile : kProfileWalk)
    {
        if (lMask & lProfile)
            current.push_back(lProfile);
    }
    std::vector<CListing> listings = {{"listed nowhere", {}}};
    if (!current.empty())
        listings.push_back({"listed in " + std::to_string(current.front()), {current.front()}});
    if (current.size() > 1)
        listings.push_back({"listed in " + std::to_string(current.back()), {current.back()}});
    listings.push_back({"listed everywhere", {Contract::kPublic, Contract::kPrivate, Contract::kDomain}});
    return listings;
}

const std::wstring kAsked = L"N";
const std::wstring kNowhere = L"Z";

Standin::CState ListingState(long lMask, const CListing& listing)
{
    Standin::CState state;
    state.lMask = lMask;
    for (long lProfile : kProfileWalk)
        state.ListOf(lProfile) = Names({L"A"});
    for (long lProfile : listing.profiles)
        state.ListOf(lProfile).entries.push_back(Names({kAsked}).entries.front());
    return state;
}

// Appends a request for strName, its reply as the model has it.
void AddExchange(std::vector<CExchange>* pExchanges, CFirewallModel* pModel, const std::wstring& strName,
                 const std::string& strWhat, const Standin::CState* pStateBefore = nullptr)
{
    std::shared_ptr<const Standin::CState> pState;
    if (pStateBefore)
    {
        pState = std::make_shared<const Standin::CState>(*pStateBefore);
        pModel->SetState(*pStateBefore);
    }
    const CAnswer answer = pModel->Ask(strName);
    pExchanges->emplace_back(Ask(strName), answer.hr, answer.fOn, pState, strWhat);
}

// Each row: the name under the fault; the same name once the fault is gone
// (used up, or taken away); a name no profile lists, which reads every current
// profile and so meets a once-only fault that the first walk stopped short of.
CProtocolCase QueryFaultCase(const CFaultCode& code, long lMask)
{
    CProtocolCase testCase;
    testCase.strName = std::string("QueryFails") + code.pszName + "Mask" + std::to_string(lMask);
    const Standin::CState startState = ListingState(lMask, {"", {}});
    // NOLINTNEXTLINE(performance-no-automatic-move): a copy on every call is meant; the capture is const anyway
    testCase.makeState = [startState] { return startState; };
    CFirewallModel model(startState);
    for (const CFaultPoint& point : QueryFaultPoints(lMask))
    {
        for (const CListing& listing : Listings(lMask))
        {
            const std::string strRow = point.strWhat + ", " + listing.strWhat;
            const Standin::CState cleanState = ListingState(lMask, listing);
            Standin::CState faultState = cleanState;
            faultState.faults.push_back(Fault(point.call).Profile(point.lProfile).Fails(code.hr).Times(point.cTimes));

            AddExchange(&testCase.exchanges, &model, kAsked, strRow + ": under the fault", &faultState);
            AddExchange(&testCase.exchanges, &model, kAsked, strRow + ": fault gone",
                        point.cTimes == 0 ? &cleanState : nullptr);
            AddExchange(&testCase.exchanges, &model, kNowhere, strRow + ": a name listed nowhere");
        }
    }
    return testCase;
}

// The policy object is made once per run: a creation that fails once fails
// the whole run, and every reply carries its code, whatever the state says.
CProtocolCase CreationFaultCase(const CFaultCode& code)
{
    CProtocolCase testCase;
    testCase.strName = std::string("CreationFails") + code.pszName;
    Standin::CState startState = ListingState(7, {"", {4, 2, 1}});
    startState.faults.push_back(Fault(Standin::ECall::Create).Fails(code.hr).Times(1));
    testCase.makeState = [startState] { return startState; };
    CFirewallModel model(startState);
    for (long lMask : kFaultMasks)
    {
        for (const CListing& listing : Listings(lMask))
        {
            const Standin::CState state = ListingState(lMask, listing);
            AddExchange(&testCase.exchanges, &model, kAsked,
                        "mask " + std::to_string(lMask) + ", " + listing.strWhat, &state);
        }
    }
    return testCase;
}

std::vector<CProtocolCase> WithFaultCases(std::vector<CProtocolCase> cases)
{
    for (const CFaultCode& code : kFaultCodes)
    {
        cases.push_back(CreationFaultCase(code));
        for (long lMask : kFaultMasks)
            cases.push_back(QueryFaultCase(code, lMask));
    }
    cases.push_back(CreationFaultCase({"ClassNotRegistered", REGDB_E_CLASSNOTREG}));
    return cases;
}

const std::vector<CProtocolCase>& Cases()
{
    static const std::vector<CProtocolCase> s_cases = WithFaultCases({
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
             state.lMask = Contract::kPublic | Contract::kPrivate;
             state.ListOf(Contract::kPublic) = Names({L"P"});
             state.ListOf(Contract::kPrivate) = Names({L"Q"});
             state.ListOf(Contract::kDomain) = Names({L"D"});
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
    });
    return s_cases;
}

// Names the case in test lists instead of dumping its bytes.
void PrintTo(const CProtocolCase& testCase, std::ostream* pos)
{
    *pos << testCase.strName;
}

class ExclprobeReplyTest : public ::testing::TestWithParam<CProtocolCase>
{
};

TEST_P(ExclprobeReplyTest, AnswersEachRequestAndSendsTheNameBytesBack)
{
    const CProtocolCase& testCase = GetParam();
    CProbeRun run;
    run.SetState(testCase.makeState());
    ASSERT_TRUE(run.Start());
    CRawQueryPipe client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    CRecordModel record;
    for (size_t i = 0; i < testCase.exchanges.size(); ++i)
    {
        const CExchange& exchange = testCase.exchanges[i];
        SCOPED_TRACE("exchange " + std::to_string(i) + ", " + std::to_string(exchange.strRequest.size()) +
                     " bytes " + exchange.strWhat);
        if (exchange.pStateBefore)
            run.SetState(*exchange.pStateBefore);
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
    // Made once: a creation fault used up at the start is not retried.
    EXPECT_EQ(CountLines(run.Log(), L"create "), 1u);
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeReplyTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CProtocolCase>& info) {
                             return info.param.strName;
                         });
} // namespace
