// The query server against the stand-in registered with each threading model,
// with and without the free-threaded marshaler: the same answers in every
// case, and every call of the policy object made in an apartment where COM
// allows it. Changes the prefix's registration: these tests run alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Contract.h"
#include "FaultBuilder.h"
#include "HostSession.h"
#include "ProbeModel.h"
#include "ProbeRun.h"
#include "StandinEnvironment.h"
#include "ThreadingModel.h"

namespace
{
struct CApartmentCase
{
    const char* pszName;
    LPCWSTR pszModel;
    //! Where the object is made and finally released. Neutral objects live in
    //! the neutral apartment on Windows; Wine 8 treats the model as
    //! main-threaded and makes them in the main STA, so either is accepted.
    std::vector<std::wstring> objectApartments;
    //! The worker's queries run in the object's own apartment, unless the
    //! object is agile and the worker (in the multithreaded one) calls it.
    bool fAgile;
};

const CApartmentCase kApartmentCases[] = {
    {"Apartment", L"Apartment", {L"MAINSTA"}, false},
    {"Both", L"Both", {L"MAINSTA"}, false},
    {"Free", L"Free", {L"MTA"}, false},
    {"Neutral", L"Neutral", {L"NA", L"MAINSTA"}, false},
    {"ApartmentAgile", L"Apartment", {L"MAINSTA"}, true},
    {"BothAgile", L"Both", {L"MAINSTA"}, true},
    {"FreeAgile", L"Free", {L"MTA"}, true},
    {"NeutralAgile", L"Neutral", {L"NA", L"MAINSTA"}, true},
};

void PrintTo(const CApartmentCase& apartmentCase, std::ostream* pos)
{
    *pos << apartmentCase.pszName;
}

class ExclprobeApartmentTest : public ::testing::TestWithParam<CApartmentCase>
{
};

// "apt=X" of a log line, empty when it has none.
std::wstring ApartmentOf(const std::wstring& strLine)
{
    const size_t iStart = strLine.find(L" apt=");
    if (iStart == std::wstring::npos)
        return std::wstring();
    const size_t iValue = iStart + 5;
    return strLine.substr(iValue, strLine.find(L' ', iValue) - iValue);
}

// The line without its apartment, for comparing what was called.
std::wstring WithoutApartment(const std::wstring& strLine)
{
    const size_t iStart = strLine.find(L" apt=");
    if (iStart == std::wstring::npos)
        return strLine;
    const size_t iEnd = strLine.find(L' ', iStart + 5);
    return strLine.substr(0, iStart) + (iEnd == std::wstring::npos ? std::wstring() : strLine.substr(iEnd));
}

TEST_P(ExclprobeApartmentTest, AnswersAlikeAndCallsTheObjectOnlyWhereComAllows)
{
    const CApartmentCase& apartmentCase = GetParam();
    CScopedThreadingModel model(apartmentCase.pszModel);
    ASSERT_EQ(model.Result(), ERROR_SUCCESS);
    CScopedEnvironment agile(Standin::kAgileVariable, apartmentCase.fAgile ? L"1" : nullptr);

    // Public and private current; the third query meets a failing read of
    // the public list, after which the private one is still read.
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Names({L"Office LAN"});
    state.ListOf(Contract::kPrivate) = Names({});
    state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kPublic).Fails(E_ACCESSDENIED).After(2).Times(1));

    CProbeRun run;
    run.SetState(state);
    ASSERT_TRUE(run.Start());
    CHostSession session;
    ASSERT_TRUE(OpenOnStartedServer(&session, run.Child().Handle(), kStartTimeoutMs));
    struct
    {
        LPCWSTR pszName;
        HRESULT hr;
        BOOL fFirewallOn;
    } const exchanges[] = {
        {L"Office LAN", S_OK, FALSE},
        {L"Home", S_OK, TRUE},
        {L"Office LAN", E_ACCESSDENIED, TRUE},
    };
    for (const auto& exchange : exchanges)
    {
        HRESULT hrResult = E_FAIL;
        BOOL fOn = FALSE;
        ASSERT_EQ(session.Query(exchange.pszName, &hrResult, &fOn), S_OK);
        EXPECT_EQ(hrResult, exchange.hr);
        EXPECT_EQ(fOn, exchange.fFirewallOn);
    }
    EXPECT_EQ(session.Close(), S_OK);
    ASSERT_EQ(run.WaitExit(), 0u);

    const std::vector<std::wstring> log = run.Log();
    std::vector<std::wstring> calls;
    calls.reserve(log.size());
    for (const std::wstring& strLine : log)
        calls.push_back(WithoutApartment(strLine));
    EXPECT_EQ(calls, (std::vector<std::wstring>{
                         L"create hr=0x00000000",
                         L"mask hr=0x00000000 value=6",
                         L"get profile=4 hr=0x00000000 list=[lb=0 \"Office LAN\"]",
                         L"mask hr=0x00000000 value=6",
                         L"get profile=4 hr=0x00000000 list=[lb=0 \"Office LAN\"]",
                         L"get profile=2 hr=0x00000000 list=[lb=0]",
                         L"mask hr=0x00000000 value=6",
                         L"get profile=4 hr=0x80070005 list=none",
                         L"get profile=2 hr=0x00000000 list=[lb=0]",
                         L"release",
                     }));
    ASSERT_GE(log.size(), 2u);

    const std::wstring strObjectApartment = ApartmentOf(log.front());
    const std::vector<std::wstring>& allowed = apartmentCase.objectApartments;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), strObjectApartment), allowed.end())
        << "made in " << ::testing::PrintToString(strObjectApartment);
    const std::wstring strQueryApartment = apartmentCase.fAgile ? std::wstring(L"MTA") : strObjectApartment;
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(ApartmentOf(log[i]), strQueryApartment) << ::testing::PrintToString(log[i]);
    // The last reference goes where the main thread lets it go: its own
    // apartment, or for an object that lives elsewhere, that one.
    const std::wstring strReleaseApartment =
        apartmentCase.fAgile ? std::wstring(L"MAINSTA") : strObjectApartment;
    EXPECT_EQ(ApartmentOf(log.back()), strReleaseApartment);
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeApartmentTest, ::testing::ValuesIn(kApartmentCases),
                         [](const ::testing::TestParamInfo<CApartmentCase>& info) {
                             return std::string(info.param.pszName);
                         });
} // namespace
