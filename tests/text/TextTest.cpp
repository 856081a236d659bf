// The shared text forms: the name quoting in both its forms, side by side, and
// the UTF-8 conversion at its edges (what cannot be converted exactly).

#include <gtest/gtest.h>

#include <string>

#include "NameEscaping.h"
#include "TextUtf8.h"

namespace
{
struct CQuotingCase
{
    const char* pszWhat;
    std::wstring strName;
    const wchar_t* pszReadable;
    const wchar_t* pszAscii;
};

// A wide string that may hold NULs.
std::wstring Units(std::initializer_list<wchar_t> units)
{
    return std::wstring(units);
}

const CQuotingCase kQuotingCases[] = {
    {"empty", L"", L"\"\"", L"\"\""},
    {"quote and backslash", L"a\"b\\c", L"\"a\\\"b\\\\c\"", L"\"a\\\"b\\\\c\""},
    {"line ends and tab", L"x\ny\r\tz", L"\"x\\ny\\r\\tz\"", L"\"x\\ny\\r\\tz\""},
    {"NUL inside", Units({L'n', L'\0', L'l'}), L"\"n\\u0000l\"", L"\"n\\0l\""},
    {"other C0, DEL and C1", Units({0x01, 0x1B, 0x7F, 0x85, 0x9F}), L"\"\\u0001\\u001B\\u007F\\u0085\\u009F\"",
     L"\"\\u0001\\u001B\\u007F\\u0085\\u009F\""},
    {"printable beyond ASCII", Units({L'a', 0xE9, 0xA0, 0x20AC}), L"\"a\xE9\xA0\x20AC\"", L"\"a\\u00E9\\u00A0\\u20AC\""},
    {"surrogate pair", Units({0xD83D, 0xDE00}), L"\"\xD83D\xDE00\"", L"\"\\uD83D\\uDE00\""},
    {"high surrogate at the end", Units({L'a', 0xD800}), L"\"a\\uD800\"", L"\"a\\uD800\""},
    {"high surrogate before no low one", Units({0xD800, L'a'}), L"\"\\uD800a\"", L"\"\\uD800a\""},
    {"low surrogate alone", Units({0xDC00, 0xDBFF}), L"\"\\uDC00\\uDBFF\"", L"\"\\uDC00\\uDBFF\""},
};

TEST(TextNameQuoting, EachFormEscapesItsOwnSet)
{
    for (const CQuotingCase& c : kQuotingCases)
    {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(QuotedName(c.strName, ENameQuoting::Readable), c.pszReadable);
        EXPECT_EQ(QuotedName(c.strName, ENameQuoting::Ascii), c.pszAscii);
    }
}

TEST(TextNameQuoting, AsciiFormHoldsNothingElse)
{
    std::wstring strAll;
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        strAll += static_cast<wchar_t>(u);
    for (const wchar_t ch : QuotedName(strAll, ENameQuoting::Ascii))
        ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E) << static_cast<unsigned>(ch);
}

TEST(TextUtf8, ConvertsBothWaysAndReplacesWhatCannotBe)
{
    const std::wstring strText = Units({L'a', 0xE9, 0x20AC, 0xD83D, 0xDE00});
    const std::string strBytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8(strText), strBytes);
    EXPECT_EQ(FromUtf8(strBytes), strText);
    EXPECT_EQ(Utf8(L""), "");
    EXPECT_EQ(FromUtf8(std::string()), L"");
    // Half a pair is no character: the replacement character stands for it,
    // and the text around it survives.
    EXPECT_EQ(Utf8(Units({L'x', 0xD800, L'y'})), "x\xEF\xBF\xBDy");
    EXPECT_EQ(FromUtf8(std::string("x\xFFy")), Units({L'x', 0xFFFD, L'y'}));
}
} // namespace
