// CFirewall against the fake policy object: which lists are read, what is
// written, what is returned.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "Contract.h"
#include "ExclusionList.h"
#include "FakePolicy.h"
#include "Firewall.h"
#include "MalformedLists.h"

namespace
{
constexpr long kPublic = NET_FW_PROFILE2_PUBLIC;
constexpr long kPrivate = NET_FW_PROFILE2_PRIVATE;
constexpr long kDomain = NET_FW_PROFILE2_DOMAIN;
constexpr HRESULT kAccessDenied = E_ACCESSDENIED;

static_assert(g_ProfileTable[0].lType == Contract::kProfileWalk[0] &&
                  g_ProfileTable[1].lType == Contract::kProfileWalk[1] &&
                  g_ProfileTable[2].lType == Contract::kProfileWalk[2],
              "the profiles are walked in the contract's order");
constexpr HRESULT kRpcUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);

using Calls = std::vector<std::wstring>;
using Standin::CList;
using Standin::Names;

// What the fake holds before the operation.
struct CSetup
{
    long lMask = kPublic | kPrivate | kDomain;
    HRESULT hrMask = S_OK;
    std::map<long, CList> lists;
    std::map<long, std::vector<HRESULT>> hrGet;
    std::map<long, HRESULT> hrPut;
};

// A fake policy object set up as described, reachable through CoCreateInstance
// for as long as the scene lives.
struct CFakeScene
{
    explicit CFakeScene(const CSetup& setup, HRESULT hrCreate = S_OK) : registration(&policy, hrCreate)
    {
        policy.m_lMask = setup.lMask;
        policy.m_hrMask = setup.hrMask;
        policy.m_hrGet = setup.hrGet;
        policy.m_hrPut = setup.hrPut;
        for (const auto& item : setup.lists)
            policy.SetList(item.first, item.second);
    }

    CFakePolicy policy;
    CFakePolicyRegistration registration;
};

// Class objects registered in the test reach CoCreateInstance only in the
// apartment that registered them: every test runs in one.
class FirewallTest : public ::testing::Test
{
protected:
    CComApartment m_apartment{COINIT_APARTMENTTHREADED};
};

// The firewall's lists and CFirewall's writes, in the log's notation.
std::wstring Put(long lProfile, const std::wstring& strList)
{
    return L"put " + std::to_wstring(lProfile) + L" " + strList;
}
std::wstring Get(long lProfile)
{
    return L"get " + std::to_wstring(lProfile);
}

CList WithI4(CList list, size_t iAt, LONG lValue)
{
    list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(iAt), Standin::I4Entry(lValue));
    return list;
}

struct CTurnCase
{
    const char* pszWhat;
    CList list;                // the public profile's list
    const wchar_t* pszName;
    VARIANT_BOOL bRequested;
    HRESULT hrExpected;
    Calls calls;                   // "release" is checked separately
};

// Profile-level changes: one current profile, its list and the request.
const CTurnCase kTurnCases[] = {
    {"off on VT_EMPTY writes the one name", CList{}, L"N", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"N\"]")}},
    {"off appends after the entries in order", Names({L"A", L"B"}), L"N", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\" \"B\" \"N\"]")}},
    {"off on an array without elements", Names({}), L"N", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"N\"]")}},
    {"off keeps a lower bound other than 0", Names({L"A"}, 5), L"N", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=5 \"A\" \"N\"]")}},
    {"on removes the name and keeps the order", Names({L"A", L"N", L"B"}), L"N", VARIANT_TRUE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\" \"B\"]")}},
    {"on with only the name writes an empty array", Names({L"N"}), L"N", VARIANT_TRUE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0]")}},
    {"on removes every copy of the name", Names({L"N", L"A", L"N"}), L"N", VARIANT_TRUE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\"]")}},
    {"on rebases a list with another lower bound", Names({L"A", L"N"}, -3), L"N", VARIANT_TRUE,
     S_OK, {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\"]")}},
    {"on when not listed writes nothing", Names({L"A"}), L"N", VARIANT_TRUE, S_OK, {Get(kPublic)}},
    {"on with VT_EMPTY writes nothing", CList{}, L"N", VARIANT_TRUE, S_OK, {Get(kPublic)}},
    {"off when listed writes nothing", Names({L"A", L"N"}), L"N", VARIANT_FALSE, S_OK,
     {Get(kPublic)}},
    {"letter case makes another name", Names({L"office lan"}), L"Office LAN", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"office lan\" \"Office LAN\"]")}},
    {"nothing is trimmed", Names({L"N"}), L" N", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"N\" \" N\"]")}},
    {"a line feed is part of the name", Names({L"N"}), L"N\n", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"N\" \"N\\n\"]")}},
    {"the empty name is appended like any other", Names({L"A"}), L"", VARIANT_FALSE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\" \"\"]")}},
    {"the empty name is removed like any other", Names({L"", L"A"}), L"", VARIANT_TRUE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"A\"]")}},
    {"off carries other element types over", WithI4(Names({L"A"}), 0, 7), L"N", VARIANT_FALSE,
     S_OK, {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 i4:7 \"A\" \"N\"]")}},
    {"on carries other element types over", WithI4(Names({L"N"}), 1, 7), L"N", VARIANT_TRUE, S_OK,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 i4:7]")}},
    {"an element of another type is never the name", WithI4(Names({}), 0, 0), L"", VARIANT_TRUE,
     S_OK, {Get(kPublic)}},
};

TEST_F(FirewallTest, TurnBuildsTheListFromWhatWasRead)
{
    for (const CTurnCase& c : kTurnCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CSetup setup;
        setup.lists[kPublic] = c.list;
        CFakeScene scene(setup);
        CFakePolicy& policy = scene.policy;
        CUniqueBstr bstrName(::SysAllocString(c.pszName));
        {
            CFirewall firewall;
            EXPECT_EQ(firewall.InterfaceFirewallTurn(bstrName.Get(), kPublic, c.bRequested),
                      c.hrExpected);
        }
        Calls expected = c.calls;
        expected.push_back(L"release");
        EXPECT_EQ(policy.m_calls, expected);
    }
}

struct CFailureCase
{
    const char* pszWhat;
    CSetup setup;
    VARIANT_BOOL bRequested;
    HRESULT hrExpected;
    Calls calls;
};

CSetup FailingGet(const std::vector<HRESULT>& hrReads, const CList& list = Names({L"A"}))
{
    CSetup setup;
    setup.lists[kPublic] = list;
    setup.hrGet[kPublic] = hrReads;
    return setup;
}

CSetup FailingPut(HRESULT hr)
{
    CSetup setup;
    setup.hrPut[kPublic] = hr;
    return setup;
}

const CFailureCase kTurnFailures[] = {
    {"state read fails: no second read, no write", FailingGet({kAccessDenied}), VARIANT_FALSE,
     kAccessDenied, {Get(kPublic)}},
    {"second read fails: no write", FailingGet({S_OK, kRpcUnavailable}), VARIANT_FALSE,
     kRpcUnavailable, {Get(kPublic), Get(kPublic)}},
    {"second read fails when turning on", FailingGet({S_OK, E_OUTOFMEMORY}, Names({L"N"})),
     VARIANT_TRUE, E_OUTOFMEMORY, {Get(kPublic), Get(kPublic)}},
    {"refused write is returned", FailingPut(E_OUTOFMEMORY), VARIANT_FALSE, E_OUTOFMEMORY,
     {Get(kPublic), Get(kPublic), Put(kPublic, L"[lb=0 \"N\"]")}},
};

TEST_F(FirewallTest, TurnNeverWritesAfterAFailedRead)
{
    for (const CFailureCase& c : kTurnFailures)
    {
        SCOPED_TRACE(c.pszWhat);
        CFakeScene scene(c.setup);
        CFakePolicy& policy = scene.policy;
        const std::wstring strBefore = policy.ListOf(kPublic);
        CUniqueBstr bstrName(::SysAllocString(L"N"));
        {
            CFirewall firewall;
            EXPECT_EQ(firewall.InterfaceFirewallTurn(bstrName.Get(), kPublic, c.bRequested),
                      c.hrExpected);
        }
        Calls expected = c.calls;
        expected.push_back(L"release");
        EXPECT_EQ(policy.m_calls, expected);
        // cppcheck-suppress knownConditionTrueFalse ; CFirewall changes the fake through COM,
        // out of cppcheck's sight; that it left the list alone is what is tested.
        EXPECT_EQ(policy.ListOf(kPublic), strBefore);
    }
}

// Values the firewall never hands out (Standin::kMalformedLists); none of them
// may be read as a list.
TEST_F(FirewallTest, AListOfAnotherShapeIsATypeMismatchAndNeverWritten)
{
    for (const Standin::CMalformedList& m : Standin::kMalformedLists)
    {
        for (VARIANT_BOOL bRequested : {VARIANT_TRUE, VARIANT_FALSE})
        {
            SCOPED_TRACE(std::string(m.pszWhat) + (bRequested ? ", on" : ", off"));
            CFakeScene scene(CSetup{});
            CUniqueVariant var;
            ASSERT_HRESULT_SUCCEEDED(m.pfnMake(var.Put()));
            scene.policy.SetRawList(kPublic, var.Get());
            CUniqueBstr bstrName(::SysAllocString(L"N"));
            CFirewall firewall;
            VARIANT_BOOL bState = 0x1234;
            EXPECT_EQ(firewall.GetInterfaceFirewall(bstrName.Get(), kPublic, &bState),
                      DISP_E_TYPEMISMATCH);
            EXPECT_EQ(bState, VARIANT_TRUE);
            EXPECT_EQ(firewall.InterfaceFirewallTurn(bstrName.Get(), kPublic, bRequested),
                      DISP_E_TYPEMISMATCH);
            EXPECT_EQ(scene.policy.m_calls, (Calls{Get(kPublic), Get(kPublic)}));
        }
    }
}

struct CStateCase
{
    const char* pszWhat;
    CSetup setup;
    VARIANT_BOOL bExpected;
    HRESULT hrExpected;
    Calls calls;
};

CSetup Lists(long lMask, std::map<long, CList> lists)
{
    CSetup setup;
    setup.lMask = lMask;
    setup.lists = std::move(lists);
    return setup;
}

CSetup WithGetFailure(CSetup setup, long lProfile, HRESULT hr)
{
    setup.hrGet[lProfile] = {hr};
    return setup;
}

CSetup WithMaskFailure(HRESULT hr)
{
    CSetup setup;
    setup.lMask = kPublic;
    setup.hrMask = hr;
    setup.lists[kPublic] = Names({L"N"});
    return setup;
}

const CStateCase kStateCases[] = {
    {"no current profile: on, no list read", Lists(0, {{kPublic, Names({L"N"})}}), VARIANT_TRUE,
     S_OK, {L"mask"}},
    {"public read before private, domain never",
     Lists(kPublic | kPrivate, {{kPrivate, Names({L"N"})}, {kDomain, Names({L"N"})}}),
     VARIANT_FALSE, S_OK, {L"mask", Get(kPublic), Get(kPrivate)}},
    {"listed in public: no other list read", Lists(7, {{kPublic, Names({L"A", L"N"})}}),
     VARIANT_FALSE, S_OK, {L"mask", Get(kPublic)}},
    {"listed only where the profile is not current",
     Lists(kPublic | kPrivate, {{kDomain, Names({L"N"})}}), VARIANT_TRUE, S_OK,
     {L"mask", Get(kPublic), Get(kPrivate)}},
    {"case differs: not listed", Lists(kPublic, {{kPublic, Names({L"n"})}}), VARIANT_TRUE, S_OK,
     {L"mask", Get(kPublic)}},
    {"mask read fails: on, failure returned", WithMaskFailure(kAccessDenied), VARIANT_TRUE,
     kAccessDenied, {L"mask"}},
    {"failed list read counts as not listed and is returned",
     WithGetFailure(Lists(kPublic | kPrivate, {{kPublic, Names({L"N"})}}), kPublic, kAccessDenied),
     VARIANT_TRUE, kAccessDenied, {L"mask", Get(kPublic), Get(kPrivate)}},
    {"a later profile still decides the state after a failed read",
     WithGetFailure(Lists(kPublic | kPrivate, {{kPrivate, Names({L"N"})}}), kPublic, kAccessDenied),
     VARIANT_FALSE, kAccessDenied, {L"mask", Get(kPublic), Get(kPrivate)}},
};

TEST_F(FirewallTest, StateOverTheCurrentProfiles)
{
    for (const CStateCase& c : kStateCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CFakeScene scene(c.setup);
        CFakePolicy& policy = scene.policy;
        CUniqueBstr bstrName(::SysAllocString(L"N"));
        {
            CFirewall firewall;
            VARIANT_BOOL bState = 0x1234;
            EXPECT_EQ(firewall.IsInterfaceFirewallOn(bstrName.Get(), &bState), c.hrExpected);
            EXPECT_EQ(bState, c.bExpected);
        }
        Calls expected = c.calls;
        expected.push_back(L"release");
        EXPECT_EQ(policy.m_calls, expected);
    }
}

struct CTurnAllCase
{
    const char* pszWhat;
    CSetup setup;
    VARIANT_BOOL bRequested;
    HRESULT hrExpected;
    std::map<long, std::wstring> after; // lists afterwards
    size_t cPuts;
};

CSetup WithPutFailure(CSetup setup, long lProfile, HRESULT hr)
{
    setup.hrPut[lProfile] = hr;
    return setup;
}

const CTurnAllCase kTurnAllCases[] = {
    {"no current profile: nothing read or written", Lists(0, {}), VARIANT_FALSE, S_OK,
     {{kPublic, L"empty"}, {kPrivate, L"empty"}, {kDomain, L"empty"}}, 0},
    {"on writes only the profile that lists it",
     Lists(kPublic | kPrivate, {{kPublic, Names({L"A"})}, {kPrivate, Names({L"N", L"B"})}}),
     VARIANT_TRUE, S_OK,
     {{kPublic, L"[lb=0 \"A\"]"}, {kPrivate, L"[lb=0 \"B\"]"}, {kDomain, L"empty"}}, 1},
    {"off writes only the profile that lacks it",
     Lists(kPublic | kPrivate, {{kPublic, Names({L"A"})}, {kPrivate, Names({L"N"})}}),
     VARIANT_FALSE, S_OK,
     {{kPublic, L"[lb=0 \"A\" \"N\"]"}, {kPrivate, L"[lb=0 \"N\"]"}, {kDomain, L"empty"}}, 1},
    {"a refused write does not stop the others, and is returned",
     WithPutFailure(Lists(7, {}), kPublic, E_OUTOFMEMORY), VARIANT_FALSE, E_OUTOFMEMORY,
     {{kPublic, L"empty"}, {kPrivate, L"[lb=0 \"N\"]"}, {kDomain, L"[lb=0 \"N\"]"}}, 3},
    {"the first failure wins",
     WithPutFailure(WithGetFailure(Lists(7, {}), kPublic, kAccessDenied), kDomain, E_OUTOFMEMORY),
     VARIANT_FALSE, kAccessDenied,
     {{kPublic, L"empty"}, {kPrivate, L"[lb=0 \"N\"]"}, {kDomain, L"empty"}}, 2},
    {"a failed mask read turns nothing", WithMaskFailure(kRpcUnavailable), VARIANT_TRUE,
     kRpcUnavailable, {{kPublic, L"[lb=0 \"N\"]"}}, 0},
};

TEST_F(FirewallTest, TurnAllWalksEveryCurrentProfile)
{
    for (const CTurnAllCase& c : kTurnAllCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CFakeScene scene(c.setup);
        CFakePolicy& policy = scene.policy;
        CUniqueBstr bstrName(::SysAllocString(L"N"));
        {
            CFirewall firewall;
            EXPECT_EQ(firewall.InterfaceFirewallTurnAll(bstrName.Get(), c.bRequested), c.hrExpected);
        }
        for (const auto& item : c.after)
            EXPECT_EQ(policy.ListOf(item.first), item.second) << "profile " << item.first;
        size_t cPuts = 0;
        for (const auto& strCall : policy.m_calls)
            cPuts += strCall.rfind(L"put ", 0) == 0;
        EXPECT_EQ(cPuts, c.cPuts);
        ASSERT_FALSE(policy.m_calls.empty());
        EXPECT_EQ(policy.m_calls.front(), L"mask");
        EXPECT_EQ(policy.m_calls.back(), L"release");
    }
}

TEST_F(FirewallTest, WithoutAPolicyObjectTheCreationFailureIsReported)
{
    for (HRESULT hrCreate : {REGDB_E_CLASSNOTREG, kAccessDenied, E_OUTOFMEMORY})
    {
        SCOPED_TRACE(hrCreate);
        CFakeScene scene(CSetup{}, hrCreate);
        CFakePolicy& policy = scene.policy;
        CFakePolicyRegistration& registration = scene.registration;
        CUniqueBstr bstrName(::SysAllocString(L"N"));
        CFirewall firewall;
        VARIANT_BOOL bState = VARIANT_FALSE;
        EXPECT_EQ(firewall.IsInterfaceFirewallOn(bstrName.Get(), &bState), hrCreate);
        EXPECT_EQ(bState, VARIANT_TRUE);
        EXPECT_EQ(firewall.InterfaceFirewallTurnAll(bstrName.Get(), VARIANT_FALSE), hrCreate);
        EXPECT_EQ(registration.m_cCreated, 1);
        EXPECT_TRUE(policy.m_calls.empty());
    }
}

TEST_F(FirewallTest, ThePolicyObjectIsReleasedExactlyOnce)
{
    CFakeScene scene(CSetup{});
    {
        CFirewall firewall;
        EXPECT_EQ(scene.policy.References(), 2u);
    }
    EXPECT_EQ(scene.policy.References(), 1u);
    EXPECT_EQ(scene.policy.m_calls, (Calls{L"release"}));
}
// An array that ends at the largest index has no room for one more entry:
// the rebuild fails and hands out nothing to write.
TEST_F(FirewallTest, AListEndingAtTheLargestIndexCannotGrow)
{
    SAFEARRAYBOUND bound = {1, MAXLONG};
    CUniqueVariant varList;
    varList.SetArray(::SafeArrayCreate(VT_VARIANT, 1, &bound));
    ASSERT_NE(varList.Get().parray, nullptr);
    CUniqueBstr bstrName(::SysAllocString(L"N"));
    CUniqueSafeArray psaNew;
    EXPECT_EQ(ExclFw::ExclusionList::BuildWith(varList.Get(), bstrName.Get(), psaNew.Put()), DISP_E_BADINDEX);
    EXPECT_EQ(psaNew.Get(), nullptr);
}
} // namespace
