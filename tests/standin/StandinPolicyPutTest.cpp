// put_ExcludedInterfaces takes only a one-dimensional VT_ARRAY | VT_VARIANT
// of VT_BSTR elements for a single profile; every other value is refused with
// E_INVALIDARG, changes no list, and is logged as it was given.

#include "StandinPolicyFixture.h"

#include "Contract.h"
#include "MalformedLists.h"

namespace
{
// A value to pass, with whatever its by-reference forms point at. Values of
// other shapes come from Standin::kMalformedLists.
struct CPutValue
{
    CUniqueVariant var;
    CUniqueVariant referent;
    CUniqueBstr bstrReferent;
};

// A one-element VARIANT array whose element fnElement fills.
void SetOneElement(CPutValue* p, const std::function<void(VARIANT*)>& fnElement)
{
    SAFEARRAY* psa = ::SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT* pvarElements = nullptr;
    ASSERT_HRESULT_SUCCEEDED(::SafeArrayAccessData(psa, reinterpret_cast<void**>(&pvarElements)));
    V_VT(&pvarElements[0]) = VT_BSTR;
    V_BSTR(&pvarElements[0]) = ::SysAllocString(L"A");
    fnElement(&pvarElements[1]);
    ::SafeArrayUnaccessData(psa);
    p->var.SetArray(psa);
}

struct CRejectCase
{
    const char* pszWhat;
    long lProfile;
    void (*pfnBuild)(CPutValue* p);
    const wchar_t* pszLogged;
};

const CRejectCase kRejectCases[] = {
    {"VT_EMPTY", 2, [](CPutValue*) {}, L"empty"},
    {"an element of VT_I4",
     2,
     [](CPutValue* p) {
         SetOneElement(p, [](VARIANT* pvar) {
             V_VT(pvar) = VT_I4;
             V_I4(pvar) = 7;
         });
     },
     L"[lb=0 \"A\" i4:7]"},
    {"an element of VT_EMPTY", 2, [](CPutValue* p) { SetOneElement(p, [](VARIANT*) {}); },
     L"[lb=0 \"A\" <vt=0x0000>]"},
    {"an element of VT_BSTR | VT_BYREF",
     2,
     [](CPutValue* p) {
         p->bstrReferent.Reset(::SysAllocString(L"B"));
         BSTR* pbstr = reinterpret_cast<BSTR*>(&p->bstrReferent); // the holder is just the BSTR
         SetOneElement(p, [pbstr](VARIANT* pvar) {
             V_VT(pvar) = VT_BSTR | VT_BYREF;
             V_BSTRREF(pvar) = pbstr;
         });
     },
     L"[lb=0 \"A\" <vt=0x4008>]"},
    {"a list by reference (VT_ARRAY | VT_VARIANT | VT_BYREF)",
     2,
     [](CPutValue* p) {
         MakeList({L"A"}, &p->referent);
         V_VT(p->var.AddressOf()) = VT_ARRAY | VT_VARIANT | VT_BYREF;
         V_ARRAYREF(p->var.AddressOf()) = &V_ARRAY(p->referent.AddressOf());
     },
     L"<vt=0x600C>"},
    {"a list inside VT_VARIANT | VT_BYREF",
     2,
     [](CPutValue* p) {
         MakeList({L"A"}, &p->referent);
         V_VT(p->var.AddressOf()) = VT_VARIANT | VT_BYREF;
         V_VARIANTREF(p->var.AddressOf()) = p->referent.AddressOf();
     },
     L"<vt=0x400C>"},
    {"a good list for profile 0", 0, [](CPutValue* p) { MakeList({L"A"}, &p->var); }, L"[lb=0 \"A\"]"},
    {"a good list for profile 3", 3, [](CPutValue* p) { MakeList({L"A"}, &p->var); }, L"[lb=0 \"A\"]"},
    {"a good list for profile 8", 8, [](CPutValue* p) { MakeList({L"A"}, &p->var); }, L"[lb=0 \"A\"]"},
};

// The put's refusals, a suite of their own on the policy object's fixture.
class StandinPolicyPutTest : public StandinPolicyTest
{
};
} // namespace

TEST_F(StandinPolicyPutTest, PutRefusesEverythingButAListOfStrings)
{
    Standin::CState state;
    state.ListOf(Contract::kDomain) = Standin::Names({L"domain"}, 0);
    state.ListOf(Contract::kPrivate) = Standin::Names({L"private"}, 4);
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);

    auto fnExpectRefused = [&](long lProfile, const VARIANT& var, const std::wstring& strLogged) {
        ClearLog();
        EXPECT_EQ(pPolicy->put_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfile), var), E_INVALIDARG);

        const Standin::CState stored = Stored();
        EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kDomain)), L"[lb=0 \"domain\"]");
        EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kPrivate)), L"[lb=4 \"private\"]");
        EXPECT_EQ(Standin::Render(stored.ListOf(Contract::kPublic)), L"empty");
        EXPECT_EQ(Log(), (std::vector<std::wstring>{L"put profile=" + std::to_wstring(lProfile) +
                                                    L" apt=MAINSTA hr=0x80070057 list=" + strLogged}));
    };
    for (const CRejectCase& rejectCase : kRejectCases)
    {
        SCOPED_TRACE(rejectCase.pszWhat);
        CPutValue value;
        rejectCase.pfnBuild(&value);
        fnExpectRefused(rejectCase.lProfile, value.var.Get(), rejectCase.pszLogged);
    }
    for (const Standin::CMalformedList& malformed : Standin::kMalformedLists)
    {
        SCOPED_TRACE(malformed.pszWhat);
        CUniqueVariant var;
        ASSERT_HRESULT_SUCCEEDED(malformed.pfnMake(var.Put()));
        fnExpectRefused(2, var.Get(), malformed.pszRendered);
    }
}
