// A path in exclctl's text as Windows writes one: quoted, backslashes as they
// are; only what no file name holds is spelled out, so no path forges a line.

#include <gtest/gtest.h>

#include <string>

#include "Escaping.h"

TEST(ExclctlPathTextTest, APathIsShownAsWindowsWritesIt)
{
    const struct
    {
        const char* pszWhat;
        std::wstring strPath;
        std::wstring strShown;
    } kCases[] = {
        {"a drive path", L"C:\\tools\\exclset.exe", L"\"C:\\tools\\exclset.exe\""},
        {"a share", L"\\\\server\\share\\exclprobe.exe", L"\"\\\\server\\share\\exclprobe.exe\""},
        {"a long-path prefix", L"\\\\?\\C:\\a b\\x.exe", L"\"\\\\?\\C:\\a b\\x.exe\""},
        {"non-ASCII", L"C:\\Programme\\\u00DCber\\\u03A9.exe", L"\"C:\\Programme\\\u00DCber\\\u03A9.exe\""},
        {"a surrogate pair", L"C:\\\U0001F600.exe", L"\"C:\\\U0001F600.exe\""},
        {"a line end", L"C:\\a\r\nb.exe", L"\"C:\\a<U+000D><U+000A>b.exe\""},
        {"escape and delete", L"C:\\\x1B[2J\x7F", L"\"C:\\<U+001B>[2J<U+007F>\""},
        {"an unpaired surrogate", std::wstring(L"C:\\") + wchar_t(0xD800) + L"x", L"\"C:\\<U+D800>x\""},
        {"a lone low surrogate", std::wstring(L"C:\\") + wchar_t(0xDC00), L"\"C:\\<U+DC00>\""},
        {"empty", L"", L"\"\""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(QuotedPath(c.strPath), c.strShown);
    }
}
