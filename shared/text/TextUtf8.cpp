#include "TextUtf8.h"

#include <windows.h>

#include <climits>

// No flags: the platform replaces what it cannot convert instead of failing,
// so the only failures left are sizes beyond an int, which no caller has.
std::string Utf8(const std::wstring& str)
{
    std::string strUtf8;
    if (str.empty() || str.size() > INT_MAX)
        return strUtf8;
    const int cch = static_cast<int>(str.size());
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, str.data(), cch, nullptr, 0, nullptr, nullptr);
    if (cb > 0)
    {
        strUtf8.resize(static_cast<size_t>(cb));
        ::WideCharToMultiByte(CP_UTF8, 0, str.data(), cch, &strUtf8[0], cb, nullptr, nullptr);
    }
    return strUtf8;
}

std::wstring FromUtf8(const char* pch, size_t cb)
{
    std::wstring str;
    if (cb == 0 || cb > INT_MAX)
        return str;
    const int cbIn = static_cast<int>(cb);
    const int cch = ::MultiByteToWideChar(CP_UTF8, 0, pch, cbIn, nullptr, 0);
    if (cch > 0)
    {
        str.resize(static_cast<size_t>(cch));
        ::MultiByteToWideChar(CP_UTF8, 0, pch, cbIn, &str[0], cch);
    }
    return str;
}
