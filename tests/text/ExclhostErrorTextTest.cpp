// The host library's sentences for result codes: success codes read as
// successes, and a system message of several lines becomes one line whose
// words stay apart.

#include <gtest/gtest.h>

#include <string>

#include "ErrorText.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
std::wstring Text(HRESULT hr)
{
    wchar_t sz[512] = {};
    EXPECT_EQ(ExclHostFormatError(hr, sz, ARRAYSIZE(sz)), S_OK);
    return sz;
}

std::wstring SystemText(DWORD dwCode)
{
    wchar_t sz[512] = {};
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwCode, 0, sz,
                     ARRAYSIZE(sz), nullptr);
    return OneLineText(sz, std::wcslen(sz));
}
} // namespace

// A success code's value is a Win32 error's too (S_FALSE is 1): its text must
// not be that error's.
TEST(ExclhostErrorTextTest, SuccessCodesReadAsSuccesses)
{
    const std::wstring strOk = Text(S_OK);
    const std::wstring strFalse = Text(S_FALSE);
    const std::wstring strOther = Text(static_cast<HRESULT>(0x00040002));
    for (const HRESULT hr : {S_OK, S_FALSE, static_cast<HRESULT>(0x00000002), static_cast<HRESULT>(0x00040002)})
    {
        SCOPED_TRACE(testing::PrintToString(static_cast<DWORD>(hr)));
        const std::wstring strText = Text(hr);
        EXPECT_NE(strText.find(L"succeeded"), std::wstring::npos) << testing::PrintToString(strText);
        const std::wstring strSystem = SystemText(static_cast<DWORD>(hr));
        if (!strSystem.empty())
        {
            EXPECT_NE(strText, strSystem) << "the Win32 error of the same value";
        }
    }
    EXPECT_NE(strOk, strFalse);
    EXPECT_NE(strFalse.find(L"S_FALSE"), std::wstring::npos);
    EXPECT_NE(strOther, strOk);
    EXPECT_NE(strOther, strFalse);
}

// Each run of line ends and blanks is one blank: dropped, the words of two
// lines would run together ("line.Second").
TEST(ExclhostErrorTextTest, ASystemTextOfSeveralLinesIsOneLine)
{
    const struct
    {
        const wchar_t* pszWhat;
        std::wstring strIn;
        std::wstring strOut;
    } kCases[] = {
        {L"two lines", L"The first line.\r\nThe second line.\r\n", L"The first line. The second line."},
        {L"a line end inside a sentence", L"The operation\r\nfailed.\r\n", L"The operation failed."},
        {L"LF alone and CR alone", L"one\ntwo\rthree", L"one two three"},
        {L"a blank line and blanks", L"  one. \r\n\r\n  two.  \r\n", L"one. two."},
        {L"one line", L"Access is denied.\r\n", L"Access is denied."},
        {L"nothing but line ends", L"\r\n\r\n", L""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszWhat)));
        EXPECT_EQ(OneLineText(c.strIn.c_str(), c.strIn.size()), c.strOut);
    }
    // Only the given characters are read: no terminator is needed.
    const wchar_t kUnterminated[] = {L'a', L'\n', L'b', L'X'};
    EXPECT_EQ(OneLineText(kUnterminated, 3), L"a b");
}
