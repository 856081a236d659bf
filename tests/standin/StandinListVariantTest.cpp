// The list's VARIANT forms on their own, checked through the SAFEARRAY API
// rather than through each other: whatever the builder makes, every fake and
// the stand-in hand out; whatever the reader sees, the tests compare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComHolders.h"
#include "ListVariant.h"
#include "MalformedLists.h"
#include "StandinRender.h"

namespace
{
using Standin::CList;

// One element as the SAFEARRAY API reads it back: type, then value.
std::wstring ElementAt(SAFEARRAY* psa, LONG lIndex)
{
    CUniqueVariant varElement;
    EXPECT_HRESULT_SUCCEEDED(::SafeArrayGetElement(psa, &lIndex, varElement.Put()));
    if (varElement.Type() == VT_BSTR)
    {
        const BSTR bstr = V_BSTR(&varElement.Get());
        return L"bstr:" + std::wstring(bstr, ::SysStringLen(bstr));
    }
    if (varElement.Type() == VT_I4)
        return L"i4:" + std::to_wstring(V_I4(&varElement.Get()));
    return L"vt:" + std::to_wstring(varElement.Type());
}

TEST(StandinListVariantTest, TheBuilderMakesAOneDimensionalArrayOfVariantWithTheListsBounds)
{
    CList list = Standin::Names({L"", std::wstring(L"a\0b", 3), L"\xD800"}, -2);
    list.entries.push_back(Standin::I4Entry(-3));

    CUniqueVariant var;
    ASSERT_EQ(Standin::MakeListVariant(list, var.Put()), S_OK);
    ASSERT_EQ(var.Type(), VT_ARRAY | VT_VARIANT);
    SAFEARRAY* psa = V_ARRAY(&var.Get());
    ASSERT_NE(psa, nullptr);
    ASSERT_EQ(::SafeArrayGetDim(psa), 1u);
    VARTYPE vtElement = VT_EMPTY;
    ASSERT_HRESULT_SUCCEEDED(::SafeArrayGetVartype(psa, &vtElement));
    EXPECT_EQ(vtElement, VT_VARIANT);
    LONG lLower = 0;
    LONG lUpper = 0;
    ASSERT_HRESULT_SUCCEEDED(::SafeArrayGetLBound(psa, 1, &lLower));
    ASSERT_HRESULT_SUCCEEDED(::SafeArrayGetUBound(psa, 1, &lUpper));
    EXPECT_EQ(lLower, -2);
    EXPECT_EQ(lUpper, 1);
    std::vector<std::wstring> elements;
    for (LONG i = lLower; i <= lUpper; ++i)
        elements.push_back(ElementAt(psa, i));
    EXPECT_EQ(elements, (std::vector<std::wstring>{L"bstr:", std::wstring(L"bstr:a\0b", 8), L"bstr:\xD800", L"i4:-3"}));

    ASSERT_EQ(Standin::MakeListVariant(Standin::Names({}, 9), var.Put()), S_OK);
    ASSERT_EQ(var.Type(), VT_ARRAY | VT_VARIANT);
    ASSERT_HRESULT_SUCCEEDED(::SafeArrayGetLBound(V_ARRAY(&var.Get()), 1, &lLower));
    EXPECT_EQ(lLower, 9);
    EXPECT_EQ(V_ARRAY(&var.Get())->rgsabound[0].cElements, 0u);

    ASSERT_EQ(Standin::MakeListVariant(CList(), var.Put()), S_OK);
    EXPECT_EQ(var.Type(), VT_EMPTY);
}

TEST(StandinListVariantTest, TheBuilderRefusesAnEntryItCannotHandOutAndWritesNothing)
{
    CList list = Standin::Names({L"A"});
    Standin::CEntry entry;
    entry.vt = VT_BOOL;
    list.entries.push_back(entry);
    VARIANT var;
    V_VT(&var) = VT_I4;
    V_I4(&var) = 123;
    EXPECT_EQ(Standin::MakeListVariant(list, &var), E_INVALIDARG);
    EXPECT_EQ(V_VT(&var), VT_I4);
    EXPECT_EQ(V_I4(&var), 123);
}

// An array made element by element through the API, with elements the
// firewall never hands out: each is read as it is, none is followed.
TEST(StandinListVariantTest, TheReaderKeepsTheBoundAndEveryElementAsItIs)
{
    CUniqueBstr bstrReferent(::SysAllocString(L"referent"));
    CUniqueVariant var;
    var.SetArray(::SafeArrayCreateVector(VT_VARIANT, 3, 4));
    ASSERT_NE(V_ARRAY(&var.Get()), nullptr);
    for (LONG i = 3; i < 7; ++i)
    {
        CUniqueVariant varElement;
        VARIANT* pvar = varElement.AddressOf();
        switch (i)
        {
        case 3:
            V_VT(pvar) = VT_BSTR;
            V_BSTR(pvar) = ::SysAllocStringLen(L"x\0y", 3);
            break;
        case 4:
            V_VT(pvar) = VT_I4;
            V_I4(pvar) = 7;
            break;
        case 5:
            break; // VT_EMPTY
        default:
            V_VT(pvar) = VT_BSTR | VT_BYREF;
            V_BSTRREF(pvar) = bstrReferent.AddressOf();
            break;
        }
        // A by-reference value is copied as its pointer, and freed by no one.
        ASSERT_HRESULT_SUCCEEDED(::SafeArrayPutElement(V_ARRAY(var.AddressOf()), &i, pvar));
    }

    CList list;
    ASSERT_EQ(Standin::ReadListVariant(var.Get(), &list), S_OK);
    EXPECT_FALSE(list.fEmpty);
    EXPECT_EQ(list.lLowerBound, 3);
    EXPECT_EQ(Standin::Render(list), L"[lb=3 \"x\\0y\" i4:7 <vt=0x0000> <vt=0x4008>]");
    EXPECT_EQ(Standin::RenderVariant(var.Get()), Standin::Render(list));

    CUniqueVariant varEmpty;
    list = Standin::Names({L"left over"});
    ASSERT_EQ(Standin::ReadListVariant(varEmpty.Get(), &list), S_OK);
    EXPECT_TRUE(list.fEmpty);
    EXPECT_TRUE(list.entries.empty());
}

// Each value of another shape is refused whole, by-reference forms too, and
// shows as what it is.
TEST(StandinListVariantTest, TheReaderTakesNoOtherShapeForAList)
{
    for (const Standin::CMalformedList& malformed : Standin::kMalformedLists)
    {
        SCOPED_TRACE(malformed.pszWhat);
        CUniqueVariant var;
        ASSERT_HRESULT_SUCCEEDED(malformed.pfnMake(var.Put()));
        CList list = Standin::Names({L"kept"});
        EXPECT_EQ(Standin::ReadListVariant(var.Get(), &list), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Standin::Render(list), L"[lb=0 \"kept\"]");
        EXPECT_EQ(Standin::RenderVariant(var.Get()), malformed.pszRendered);
    }

    CUniqueVariant varList;
    ASSERT_EQ(Standin::MakeListVariant(Standin::Names({L"A"}), varList.Put()), S_OK);
    VARIANT varByReference;
    V_VT(&varByReference) = VT_ARRAY | VT_VARIANT | VT_BYREF;
    V_ARRAYREF(&varByReference) = &V_ARRAY(varList.AddressOf());
    CList list;
    EXPECT_EQ(Standin::ReadListVariant(varByReference, &list), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Standin::RenderVariant(varByReference), L"<vt=0x600C>");
}
} // namespace
