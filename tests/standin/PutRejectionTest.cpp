// put_ExcludedInterfaces takes only a one-dimensional VT_ARRAY | VT_VARIANT
// of VT_BSTR elements for a single profile; every other value is refused with
// E_INVALIDARG, changes no list, and is logged as it was given.

#include "PolicyFixture.h"

namespace
{
// A value to pass, with whatever its by-reference forms point at.
struct CPutValue
{
    CUniqueVariant var;
    CUniqueVariant referent;
    CUniqueBstr bstrReferent;
};

void SetArray(CPutValue* p, SAFEARRAY* psa, VARTYPE vt = VT_ARRAY | VT_VARIANT)
{
    p->var.Reset();
    V_VT(p->var.AddressOf()) = vt;
    V_ARRAY(p->var.AddressOf()) = psa;
}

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
    SetArray(p, psa);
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
    {"VT_NULL", 2, [](CPutValue* p) { V_VT(p->var.AddressOf()) = VT_NULL; }, L"<vt=0x0001>"},
    {"a single VT_BSTR",
     2,
     [](CPutValue* p) {
         V_VT(p->var.AddressOf()) = VT_BSTR;
         V_BSTR(p->var.AddressOf()) = ::SysAllocString(L"A");
     },
     L"<vt=0x0008>"},
    {"VT_I4",
     2,
     [](CPutValue* p) {
         V_VT(p->var.AddressOf()) = VT_I4;
         V_I4(p->var.AddressOf()) = 1;
     },
     L"<vt=0x0003>"},
    {"an array that is null", 2, [](CPutValue* p) { SetArray(p, nullptr); }, L"<vt=0x200C null>"},
    {"a two-dimensional array",
     2,
     [](CPutValue* p) {
         SAFEARRAYBOUND bounds[2] = {{2, 0}, {1, 0}};
         SetArray(p, ::SafeArrayCreate(VT_VARIANT, 2, bounds));
     },
     L"<vt=0x200C dims=2>"},
    {"VT_ARRAY | VT_BSTR",
     2,
     [](CPutValue* p) { SetArray(p, ::SafeArrayCreateVector(VT_BSTR, 0, 1), VT_ARRAY | VT_BSTR); },
     L"<vt=0x2008>"},
    {"an array of BSTR labelled as of VARIANT",
     2,
     [](CPutValue* p) { SetArray(p, ::SafeArrayCreateVector(VT_BSTR, 0, 1)); },
     L"<vt=0x200C>"},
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
} // namespace

TEST_F(PolicyTest, PutRefusesEverythingButAListOfStrings)
{
    Standin::CState state;
    state.ListOf(1) = Standin::Names({L"domain"}, 0);
    state.ListOf(2) = Standin::Names({L"private"}, 4);
    Store(state);
    INetFwPolicy2Ptr pPolicy = CreateOrFail();
    ASSERT_TRUE(pPolicy);

    for (const CRejectCase& rejectCase : kRejectCases)
    {
        SCOPED_TRACE(rejectCase.pszWhat);
        ClearLog();
        CPutValue value;
        rejectCase.pfnBuild(&value);

        EXPECT_EQ(pPolicy->put_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(rejectCase.lProfile),
                                                  value.var.Get()),
                  E_INVALIDARG);

        const Standin::CState stored = Stored();
        EXPECT_EQ(Standin::Render(stored.ListOf(1)), L"[lb=0 \"domain\"]");
        EXPECT_EQ(Standin::Render(stored.ListOf(2)), L"[lb=4 \"private\"]");
        EXPECT_EQ(Standin::Render(stored.ListOf(4)), L"empty");
        EXPECT_EQ(Log(), (std::vector<std::wstring>{L"put profile=" + std::to_wstring(rejectCase.lProfile) +
                                                    L" apt=MAINSTA hr=0x80070057 list=" + rejectCase.pszLogged}));
    }
}
