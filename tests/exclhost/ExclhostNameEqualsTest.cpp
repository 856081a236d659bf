// The lists' name rule on strings (ExclusionList::NameEquals), by which the
// library's set report, record and reconcile compare names.

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "ExclusionList.h"

// The one name rule on strings is the lists' own: VarBstrCmp on the same
// units, NULs and case included.
TEST(ExclhostNameEqualsTest, AgreesWithTheListsComparison)
{
    const std::wstring names[] = {
        L"Ethernet 2", L"ethernet 2", L"Ethernet 2 ", L" Ethernet 2", std::wstring(L"Ethernet\x00A0") + L"2",
        std::wstring(L"Ethernet 2\0", 11), std::wstring(L"Ethernet 2\0x", 12), std::wstring(L"\0", 1),
        std::wstring(L"\0a", 2), L"", L"B\x00FCro", L"Bu\x0308ro", L"\xD83D", L"\xDE00"};
    for (const std::wstring& strA : names)
    {
        for (const std::wstring& strB : names)
        {
            bool fEqual = !(strA == strB);
            ASSERT_EQ(ExclFw::ExclusionList::NameEquals(strA.data(), strA.size(), strB.data(), strB.size(), &fEqual),
                      S_OK);
            BSTR bstrA = ::SysAllocStringLen(strA.data(), static_cast<UINT>(strA.size()));
            BSTR bstrB = ::SysAllocStringLen(strB.data(), static_cast<UINT>(strB.size()));
            const bool fLists = ::VarBstrCmp(bstrA, bstrB, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
            ::SysFreeString(bstrA);
            ::SysFreeString(bstrB);
            EXPECT_EQ(fEqual, fLists) << testing::PrintToString(strA) << " / " << testing::PrintToString(strB);
        }
    }
}
