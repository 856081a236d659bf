// The registered stand-in through CoCreateInstance: what it delivers and
// stores, its faults, its log, memory mode and its module bookkeeping.

#include "StandinPolicyFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <type_traits>

#include "Contract.h"
#include "FaultBuilder.h"
#include "TestPaths.h"

namespace
{
using Standin::ECall;

constexpr HRESULT kOutOfMemory = E_OUTOFMEMORY;

std::wstring GetList(INetFwPolicy2* pPolicy, long lProfile, HRESULT* phr = nullptr)
{
    CUniqueVariant varList;
    const HRESULT hr = pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfile), varList.Put());
    if (phr)
        *phr = hr;
    else
        EXPECT_EQ(hr, S_OK) << "profile " << lProfile;
    return Standin::RenderVariant(varList.Get());
}

HRESULT PutList(INetFwPolicy2* pPolicy, long lProfile, const std::vector<std::wstring>& names, LONG lLowerBound = 0)
{
    CUniqueVariant varList;
    MakeList(names, &varList, lLowerBound);
    return pPolicy->put_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfile), varList.Get());
}
} // namespace

TEST_F(StandinPolicyTest, DeliversTheStoredMaskAndLists)
{
    Standin::CState state;
    state.lMask = Contract::kPrivate | Contract::kPublic;
    state.ListOf(Contract::kPrivate) = Standin::Names({L"A", L"B"}, 0);
    state.ListOf(Contract::kPublic) = Standin::Names({L"", L"x\ny", std::wstring(L"n\0l", 3), L"\xD800"}, 7);
    state.ListOf(Contract::kPublic).entries.push_back(Standin::I4Entry(7));
    Store(state);

    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    LONG lMask = 0;
    EXPECT_EQ(pPolicy->get_CurrentProfileTypes(&lMask), S_OK);
    EXPECT_EQ(lMask, 6);
    EXPECT_EQ(GetList(pPolicy, Contract::kDomain), L"empty");
    EXPECT_EQ(GetList(pPolicy, Contract::kPrivate), L"[lb=0 \"A\" \"B\"]");
    EXPECT_EQ(GetList(pPolicy, Contract::kPublic), L"[lb=7 \"\" \"x\\ny\" \"n\\0l\" \"\\uD800\" i4:7]");
}

TEST_F(StandinPolicyTest, PutStoresAPlainListThatGetThenDelivers)
{
    Standin::CState state;
    state.ListOf(Contract::kDomain) = Standin::Names({L"kept"}, 3);
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);

    EXPECT_EQ(PutList(pPolicy, Contract::kPrivate, {L"x", L"", std::wstring(L"a\0b", 3), L"\xDC00"}, 5), S_OK);
    EXPECT_EQ(PutList(pPolicy, Contract::kPublic, {}), S_OK);

    EXPECT_EQ(GetList(pPolicy, Contract::kPrivate), L"[lb=0 \"x\" \"\" \"a\\0b\" \"\\uDC00\"]");
    EXPECT_EQ(GetList(pPolicy, Contract::kPublic), L"[lb=0]");
    EXPECT_EQ(GetList(pPolicy, Contract::kDomain), L"[lb=3 \"kept\"]");
    const Standin::CState stored = Stored();
    EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kPrivate)), L"[lb=0 \"x\" \"\" \"a\\0b\" \"\\uDC00\"]");
    EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kPublic)), L"[lb=0]");
}

// A refused call writes nothing through its out pointer.
TEST_F(StandinPolicyTest, BadArgumentsOfTheReadsAreRefused)
{
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    EXPECT_EQ(pPolicy->get_CurrentProfileTypes(nullptr), E_POINTER);
    EXPECT_EQ(pPolicy->get_ExcludedInterfaces(NET_FW_PROFILE2_PUBLIC, nullptr), E_POINTER);

    for (long lProfile : {0L, 3L, 5L, 6L, 7L, 8L, 0x7FFFFFFFL}) // the last is NET_FW_PROFILE2_ALL
    {
        VARIANT var;
        V_VT(&var) = VT_I4;
        V_I4(&var) = 123;
        EXPECT_EQ(pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfile), &var), E_INVALIDARG)
            << "profile " << lProfile;
        EXPECT_EQ(V_VT(&var), VT_I4);
        EXPECT_EQ(V_I4(&var), 123);
    }
}

TEST_F(StandinPolicyTest, FaultsPassSkipCallsThenFailTimesCalls)
{
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.ListOf(Contract::kPublic) = Standin::Names({L"A"}, 0);
    state.faults = {Fault(ECall::Get).Profile(Contract::kPublic).Fails(E_FAIL).After(1).Times(2),
                    Fault(ECall::Put).Fails(kOutOfMemory).Times(1),
                    Fault(ECall::Mask).Fails(E_ACCESSDENIED).After(2)};
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);

    const HRESULT expectedGets[] = {S_OK, E_FAIL, E_FAIL, S_OK};
    const unsigned expectedTimesLeft[] = {2, 1, 0, 0}; // 0: the fault is gone
    for (size_t i = 0; i < 4; ++i)
    {
        HRESULT hr = S_OK;
        const std::wstring strList = GetList(pPolicy, Contract::kPublic, &hr);
        EXPECT_EQ(hr, expectedGets[i]) << "get " << i;
        EXPECT_EQ(strList, SUCCEEDED(hr) ? L"[lb=0 \"A\"]" : L"empty") << "get " << i;
        const Standin::CState stored = Stored();
        const bool fGetFaultLeft = !stored.faults.empty() && stored.faults[0].call == Standin::ECall::Get;
        EXPECT_EQ(fGetFaultLeft, expectedTimesLeft[i] != 0) << "get " << i;
        if (fGetFaultLeft)
        {
            EXPECT_EQ(stored.faults[0].cTimes, expectedTimesLeft[i]) << "get " << i;
        }
    }
    EXPECT_EQ(GetList(pPolicy, Contract::kPrivate), L"empty"); // another profile never met the fault

    EXPECT_EQ(PutList(pPolicy, Contract::kPublic, {L"B"}), kOutOfMemory);
    EXPECT_EQ(Standin::Render(Stored().ListOf(Contract::kPublic)), L"[lb=0 \"A\"]");
    EXPECT_EQ(PutList(pPolicy, Contract::kPublic, {L"B"}), S_OK);
    EXPECT_EQ(Standin::Render(Stored().ListOf(Contract::kPublic)), L"[lb=0 \"B\"]");

    const HRESULT expectedMasks[] = {S_OK, S_OK, E_ACCESSDENIED, E_ACCESSDENIED, E_ACCESSDENIED};
    for (HRESULT hrExpected : expectedMasks)
    {
        LONG lMask = -1;
        EXPECT_EQ(pPolicy->get_CurrentProfileTypes(&lMask), hrExpected);
        EXPECT_EQ(lMask, SUCCEEDED(hrExpected) ? 4 : -1);
    }
}

TEST_F(StandinPolicyTest, CreateFaultsFailCoCreateInstance)
{
    for (HRESULT hrFault : {REGDB_E_CLASSNOTREG, E_ACCESSDENIED})
    {
        Standin::CState state;
        state.faults = {Fault(ECall::Create).Fails(hrFault).Times(1)};
        Store(state);
        ClearLog();

        INetFwPolicy2Ptr pPolicy;
        EXPECT_EQ(Create(pPolicy), hrFault);
        EXPECT_FALSE(pPolicy);
        EXPECT_EQ(Create(pPolicy), S_OK);
        EXPECT_TRUE(pPolicy);
        pPolicy = nullptr;
        EXPECT_EQ(Log(), (std::vector<std::wstring>{L"create apt=MAINSTA hr=" + Standin::RenderHr(hrFault),
                                                    L"create apt=MAINSTA hr=0x00000000",
                                                    L"release apt=MAINSTA"}));
    }
}

TEST_F(StandinPolicyTest, LogNamesEachCallItsResultAndTheCallersApartment)
{
    Standin::CState state;
    state.lMask = Contract::kPrivate | Contract::kPublic;
    state.ListOf(Contract::kPublic) = Standin::Names({L"A", L"B"}, 0);
    Store(state);

    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    LONG lMask = 0;
    pPolicy->get_CurrentProfileTypes(&lMask);
    GetList(pPolicy, Contract::kPublic);
    GetList(pPolicy, Contract::kDomain);
    PutList(pPolicy, Contract::kPrivate, {L"A", L"B", L"C\t"});
    CUniqueVariant varName;
    V_VT(varName.AddressOf()) = VT_BSTR;
    V_BSTR(varName.AddressOf()) = ::SysAllocString(L"A");
    pPolicy->put_ExcludedInterfaces(NET_FW_PROFILE2_PRIVATE, varName.Get());
    HRESULT hr = S_OK;
    GetList(pPolicy, 3, &hr);
    pPolicy->get_CurrentProfileTypes(nullptr);

    RunOnThread(COINIT_MULTITHREADED, [&] { GetList(pPolicy, Contract::kPublic); });
    RunOnThread(COINIT_APARTMENTTHREADED, [&] { pPolicy->get_CurrentProfileTypes(&lMask); });
    INetFwPolicy2* pRaw = pPolicy.Detach();
    RunOnThread(kNoCom, [&] {
        pRaw->get_CurrentProfileTypes(&lMask);
        pRaw->Release();
    });

    EXPECT_EQ(Log(), (std::vector<std::wstring>{
                         L"create apt=MAINSTA hr=0x00000000",
                         L"mask apt=MAINSTA hr=0x00000000 value=6",
                         L"get profile=4 apt=MAINSTA hr=0x00000000 list=[lb=0 \"A\" \"B\"]",
                         L"get profile=1 apt=MAINSTA hr=0x00000000 list=empty",
                         L"put profile=2 apt=MAINSTA hr=0x00000000 list=[lb=0 \"A\" \"B\" \"C\\t\"]",
                         L"put profile=2 apt=MAINSTA hr=0x80070057 list=<vt=0x0008>",
                         L"get profile=3 apt=MAINSTA hr=0x80070057 list=none",
                         L"mask apt=MAINSTA hr=0x80004003 value=none",
                         L"get profile=4 apt=MTA hr=0x00000000 list=[lb=0 \"A\" \"B\"]",
                         L"mask apt=STA hr=0x00000000 value=6",
                         L"mask apt=none hr=0x00000000 value=6",
                         L"release apt=none",
                     }));
}

TEST_F(StandinPolicyTest, OtherMembersAnswerNotImplementedAndAreLogged)
{
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    ClearLog();

    UINT cInfo = 0;
    VARIANT_BOOL fEnabled = VARIANT_FALSE;
    INetFwRules* pRules = nullptr;
    NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
    EXPECT_EQ(pPolicy->GetTypeInfoCount(&cInfo), E_NOTIMPL);
    EXPECT_EQ(pPolicy->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(pPolicy->get_FirewallEnabled(NET_FW_PROFILE2_PUBLIC, &fEnabled), E_NOTIMPL);
    EXPECT_EQ(pPolicy->get_Rules(&pRules), E_NOTIMPL);
    EXPECT_EQ(pPolicy->RestoreLocalFirewallDefaults(), E_NOTIMPL);
    EXPECT_EQ(pPolicy->get_DefaultInboundAction(NET_FW_PROFILE2_PRIVATE, &action), E_NOTIMPL);
    EXPECT_EQ(Log(), (std::vector<std::wstring>{
                         L"unsupported method=GetTypeInfoCount apt=MAINSTA hr=0x80004001",
                         L"unsupported method=Invoke apt=MAINSTA hr=0x80004001",
                         L"unsupported method=get_FirewallEnabled apt=MAINSTA hr=0x80004001",
                         L"unsupported method=get_Rules apt=MAINSTA hr=0x80004001",
                         L"unsupported method=RestoreLocalFirewallDefaults apt=MAINSTA hr=0x80004001",
                         L"unsupported method=get_DefaultInboundAction apt=MAINSTA hr=0x80004001",
                     }));
}

// Each value the tool sets is what the property delivers and what the log
// shows; a value the platform never gives is delivered as it is, so that a
// caller's refusal of it can be tested.
TEST_F(StandinPolicyTest, ModifyStateDeliversEachValueTheToolSets)
{
    struct CCase
    {
        const wchar_t* pszArgument;
        long lExpected;
        const wchar_t* pszLogged;
    };
    const CCase cases[] = {
        {L"gp-override", NET_FW_MODIFY_STATE_GP_OVERRIDE, L"gp-override"},
        {L"inbound-blocked", NET_FW_MODIFY_STATE_INBOUND_BLOCKED, L"inbound-blocked"},
        {L"ok", NET_FW_MODIFY_STATE_OK, L"ok"},
        {L"0x1", NET_FW_MODIFY_STATE_GP_OVERRIDE, L"gp-override"},
        {L"3", 3, L"3"},
        {L"-1", -1, L"-1"},
    };
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    for (const CCase& test : cases)
    {
        const std::wstring strArgument = test.pszArgument;
        ClearLog();
        ASSERT_EQ(RunTool(L"modify-state " + strArgument), 0u) << testing::PrintToString(strArgument);
        EXPECT_EQ(Stored().lModifyState, test.lExpected) << testing::PrintToString(strArgument);
        NET_FW_MODIFY_STATE modifyState = static_cast<NET_FW_MODIFY_STATE>(42);
        EXPECT_EQ(pPolicy->get_LocalPolicyModifyState(&modifyState), S_OK) << testing::PrintToString(strArgument);
        EXPECT_EQ(static_cast<long>(modifyState), test.lExpected) << testing::PrintToString(strArgument);
        EXPECT_EQ(Log(), (std::vector<std::wstring>{std::wstring(L"modify-state apt=MAINSTA hr=0x00000000 value=") +
                                                    test.pszLogged}));
    }
}

// Faults of its kind have no profile, and a failed call writes nothing.
TEST_F(StandinPolicyTest, ModifyStateFailsLikeTheOtherCalls)
{
    Standin::CState state;
    state.lModifyState = NET_FW_MODIFY_STATE_GP_OVERRIDE;
    state.faults = {Fault(ECall::ModifyState).Profile(4).Fails(E_ACCESSDENIED).After(1).Times(1),
                    Fault(ECall::Get).Fails(E_FAIL)};
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    ClearLog();

    const HRESULT expected[] = {S_OK, E_ACCESSDENIED, S_OK};
    for (HRESULT hrExpected : expected)
    {
        NET_FW_MODIFY_STATE modifyState = static_cast<NET_FW_MODIFY_STATE>(42);
        EXPECT_EQ(pPolicy->get_LocalPolicyModifyState(&modifyState), hrExpected);
        EXPECT_EQ(static_cast<long>(modifyState), SUCCEEDED(hrExpected) ? NET_FW_MODIFY_STATE_GP_OVERRIDE : 42);
    }
    EXPECT_EQ(pPolicy->get_LocalPolicyModifyState(nullptr), E_POINTER);
    EXPECT_EQ(Stored().faults.size(), 1u); // the get fault, never met
    EXPECT_EQ(Log(), (std::vector<std::wstring>{
                         L"modify-state apt=MAINSTA hr=0x00000000 value=gp-override",
                         L"modify-state apt=MAINSTA hr=0x80070005 value=none",
                         L"modify-state apt=MAINSTA hr=0x00000000 value=gp-override",
                         L"modify-state apt=MAINSTA hr=0x80004003 value=none",
                     }));

    ASSERT_EQ(RunTool(L"fail modify-state any E_OUTOFMEMORY"), 0u);
    NET_FW_MODIFY_STATE modifyState = NET_FW_MODIFY_STATE_OK;
    EXPECT_EQ(pPolicy->get_LocalPolicyModifyState(&modifyState), kOutOfMemory);
}

TEST_F(StandinPolicyTest, OffersItsThreeInterfacesOnOneIdentity)
{
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    IUnknown* pUnknown = nullptr;
    IDispatch* pDispatch = nullptr;
    IUnknown* pOther = reinterpret_cast<IUnknown*>(1);
    ASSERT_EQ(pPolicy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnknown)), S_OK);
    ASSERT_EQ(pPolicy->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDispatch)), S_OK);
    EXPECT_EQ(pUnknown, static_cast<IUnknown*>(pDispatch));
    EXPECT_EQ(pPolicy->QueryInterface(IID_INetFwMgr, reinterpret_cast<void**>(&pOther)), E_NOINTERFACE);
    EXPECT_EQ(pOther, nullptr);
    pDispatch->Release();
    pUnknown->Release();
}

// Calls from many threads at once meet each fault's counts exactly once.
TEST_F(StandinPolicyTest, ConcurrentCallsKeepTheFaultCountsExact)
{
    Standin::CState state;
    state.ListOf(Contract::kDomain) = Standin::Names({L"A"}, 0);
    state.faults = {Fault(ECall::Get).Fails(E_FAIL).After(5).Times(10)};
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    ClearLog();

    constexpr int kThreads = 4;
    constexpr int kCallsEach = 10;
    std::atomic<int> cFailed{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kCallsEach; ++i)
            {
                CUniqueVariant var;
                if (pPolicy->get_ExcludedInterfaces(NET_FW_PROFILE2_DOMAIN, var.Put()) == E_FAIL)
                    ++cFailed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(cFailed.load(), 10);
    EXPECT_TRUE(Stored().faults.empty());
    EXPECT_EQ(Log().size(), static_cast<size_t>(kThreads * kCallsEach));
}

TEST_F(StandinPolicyTest, MemoryModeLoadsOnceAndWritesNothing)
{
    Standin::CState state;
    state.lMask = Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Standin::Names({L"A"}, 0);
    state.faults = {Fault(ECall::Get).Profile(Contract::kPublic).Fails(E_FAIL).Times(1)};
    Store(state);
    CScopedEnvironment memory(L"EXCLFW_STANDIN_MEMORY", L"1");

    INetFwPolicy2Ptr pFirst = CreateOrFail();
    ASSERT_TRUE(pFirst);
    HRESULT hr = S_OK;
    GetList(pFirst, Contract::kPublic, &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(GetList(pFirst, Contract::kPublic), L"[lb=0 \"A\"]");
    EXPECT_EQ(PutList(pFirst, Contract::kPublic, {L"B"}), S_OK);

    Standin::CState changed = state;
    changed.lMask = Contract::kAllProfiles;
    Store(changed);
    INetFwPolicy2Ptr pSecond = CreateOrFail();
    ASSERT_TRUE(pSecond);
    LONG lMask = 0;
    EXPECT_EQ(pSecond->get_CurrentProfileTypes(&lMask), S_OK);
    EXPECT_EQ(lMask, 2);
    EXPECT_EQ(GetList(pSecond, Contract::kPublic), L"[lb=0 \"B\"]");
    pFirst = nullptr;
    pSecond = nullptr;

    const Standin::CState stored = Stored();
    EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kPublic)), L"[lb=0 \"A\"]");
    EXPECT_EQ(stored.faults.size(), 1u);
    EXPECT_TRUE(Log().empty());
}

TEST_F(StandinPolicyTest, ToolChangesReachALiveObject)
{
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);
    EXPECT_EQ(GetList(pPolicy, Contract::kPublic), L"empty");

    EXPECT_EQ(RunTool(L"list 4 --lbound 2 -- A B\\n \"\" \\u00e9 i4:-3"), 0u);
    EXPECT_EQ(RunTool(L"list 1 --lbound -1"), 0u);
    EXPECT_EQ(RunTool(L"mask 0x5"), 0u);
    EXPECT_EQ(GetList(pPolicy, Contract::kPublic), L"[lb=2 \"A\" \"B\\n\" \"\" \"\\u00E9\" i4:-3]");
    EXPECT_EQ(GetList(pPolicy, Contract::kDomain), L"[lb=-1]");
    LONG lMask = 0;
    EXPECT_EQ(pPolicy->get_CurrentProfileTypes(&lMask), S_OK);
    EXPECT_EQ(lMask, 5);

    EXPECT_EQ(RunTool(L"list 4 empty"), 0u);
    EXPECT_EQ(GetList(pPolicy, Contract::kPublic), L"empty");
    EXPECT_EQ(RunTool(L"fail create any E_ACCESSDENIED 1 1"), 0u);
    INetFwPolicy2Ptr pOther;
    EXPECT_EQ(Create(pOther), S_OK);
    pOther = nullptr;
    EXPECT_EQ(Create(pOther), E_ACCESSDENIED);
    EXPECT_EQ(RunTool(L"fail get 2 0x80070005"), 0u);
    EXPECT_EQ(RunTool(L"faults clear"), 0u);
    EXPECT_TRUE(Stored().faults.empty());
}

TEST_F(StandinPolicyTest, ToolRefusesWhatItCannotParse)
{
    const wchar_t* const badCommands[] = {
        L"",
        L"frobnicate",
        L"mask",
        L"mask six",
        L"mask 99999999999",
        L"modify-state",
        L"modify-state GP-Override",
        L"modify-state gp_override",
        L"modify-state ok ok",
        L"fail modify_state any E_FAIL",
        L"list",
        L"list 3 A",
        L"list 4 --lbound",
        L"list 4 --lbound x A",
        L"list 4 i4:x",
        L"list 4 bad\\q",
        L"list 4 short\\u12",
        L"fail frob any E_FAIL",
        L"fail get 3 E_FAIL",
        L"fail get any NOT_AN_HRESULT",
        L"fail get any E_FAIL -1",
        L"fail get any E_FAIL 0 1 2",
        L"faults",
        L"show extra",
        L"log frob",
        L"--state",
    };
    Standin::CState state;
    state.lMask = Contract::kDomain | Contract::kPrivate;
    state.lModifyState = NET_FW_MODIFY_STATE_INBOUND_BLOCKED;
    Store(state);
    for (const wchar_t* pszCommand : badCommands)
        EXPECT_EQ(RunTool(pszCommand), 2u) << "fwstate " << testing::PrintToString(std::wstring(pszCommand));
    EXPECT_EQ(Stored().lMask, 3);
    EXPECT_EQ(Stored().lModifyState, NET_FW_MODIFY_STATE_INBOUND_BLOCKED);
    EXPECT_TRUE(Stored().faults.empty());
}

TEST_F(StandinPolicyTest, ModuleStaysLoadedWhileObjectsOrLocksLive)
{
    // Freed on every way out, a failed assertion's early return included.
    struct CFreeLibrary
    {
        void operator()(HMODULE h) const { ::FreeLibrary(h); } // a failed free changes nothing here
    };
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, CFreeLibrary> module(
        ::LoadLibraryW(kStandinDllPath));
    const HMODULE hModule = module.get();
    ASSERT_NE(hModule, nullptr);
    using CGetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CCanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto pfnGetClassObject = reinterpret_cast<CGetClassObject>(
        reinterpret_cast<void*>(::GetProcAddress(hModule, "DllGetClassObject")));
    auto pfnCanUnloadNow = reinterpret_cast<CCanUnloadNow>(
        reinterpret_cast<void*>(::GetProcAddress(hModule, "DllCanUnloadNow")));
    ASSERT_NE(pfnGetClassObject, nullptr);
    ASSERT_NE(pfnCanUnloadNow, nullptr);

    IClassFactory* pFactory = nullptr;
    EXPECT_EQ(pfnGetClassObject(CLSID_NetFwMgr, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(pfnCanUnloadNow(), S_OK);
    ASSERT_EQ(pfnGetClassObject(CLSID_NetFwPolicy2, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)), S_OK);
    EXPECT_EQ(pfnCanUnloadNow(), S_FALSE);

    IUnknown* pOuter = pFactory;
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(pFactory->CreateInstance(pOuter, IID_IUnknown, &pv), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(pFactory->CreateInstance(nullptr, IID_IClassFactory, &pv), E_NOINTERFACE);
    EXPECT_EQ(pFactory->CreateInstance(nullptr, IID_INetFwPolicy2, nullptr), E_POINTER);

    INetFwPolicy2* pPolicy = nullptr;
    ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_INetFwPolicy2, reinterpret_cast<void**>(&pPolicy)), S_OK);
    EXPECT_EQ(pFactory->LockServer(TRUE), S_OK);
    pFactory->Release();
    EXPECT_EQ(pfnCanUnloadNow(), S_FALSE); // the policy object and the lock
    pPolicy->Release();
    EXPECT_EQ(pfnCanUnloadNow(), S_FALSE); // the lock
    ASSERT_EQ(pfnGetClassObject(CLSID_NetFwPolicy2, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)), S_OK);
    EXPECT_EQ(pFactory->LockServer(FALSE), S_OK);
    pFactory->Release();
    EXPECT_EQ(pfnCanUnloadNow(), S_OK);

    EXPECT_EQ(Log(), (std::vector<std::wstring>{
                         L"create apt=MAINSTA hr=0x80040110",
                         L"create apt=MAINSTA hr=0x80004002",
                         L"create apt=MAINSTA hr=0x80004003",
                         L"create apt=MAINSTA hr=0x00000000",
                         L"release apt=MAINSTA",
                     }));
}
