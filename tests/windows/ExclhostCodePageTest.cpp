// The name rule under an ANSI code page of more than one byte a character:
// a name is set as its exact bytes in that code page, and the 254-byte bound
// counts bytes, not characters. Runs only where the machine's code page is
// UTF-8 (65001) or Japanese (932).

#include <gtest/gtest.h>

#include "ExclsetRun.h"
#include "Platform.h"
#include "StandinRender.h"
#include "exclhost.h"

namespace
{
constexpr long kPublic = 4;

//! Two-byte characters in the machine's code page, or empty when it has none.
std::wstring WideCharacter()
{
    switch (::GetACP())
    {
    case 932:
        return L"\u63A5"; // two bytes in code page 932
    case 65001:
        return L"\u00E9"; // two bytes in UTF-8
    default:
        return std::wstring();
    }
}
} // namespace

TEST(ExclhostCodePageTest, NameOfTwoByteCharactersIsSetExactlyAndBoundInBytes)
{
    const std::wstring strWide = WideCharacter();
    if (strWide.empty())
        GTEST_SKIP() << "needs the ANSI code page 65001 or 932; this machine's is " << ::GetACP()
                     << (IsWine() ? " (Wine's is always 1252)" : "");
    CExclsetRun run;
    Standin::CState state;
    state.lMask = kPublic;
    run.SetState(state);

    const std::wstring strName = L"Net " + strWide + strWide;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(run.Set(strName, false, &hr), 0u);
    EXPECT_EQ(hr, S_OK);
    const Standin::CList& list = run.State().ListOf(kPublic);
    EXPECT_EQ(Standin::Render(list), Standin::Render(Standin::Names({strName})));

    // 127 characters are 254 bytes, the most a name may have; one more is over.
    std::wstring strLongest;
    for (int i = 0; i < 127; ++i)
        strLongest += strWide;
    EXPECT_EQ(run.Set(strLongest, true, &hr), 0u);
    EXPECT_EQ(hr, S_OK);
    run.Set(strLongest + strWide, true, &hr);
    EXPECT_EQ(hr, EXCLHOST_E_NAME_TOO_LONG);
}
