#include "Escaping.h"

#include <cwchar>

#include "exclhost.h"

namespace
{
bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}
} // namespace

std::wstring QuotedPath(const std::wstring& strPath)
{
    std::wstring str = L"\"";
    for (size_t i = 0; i < strPath.size(); ++i)
    {
        const wchar_t ch = strPath[i];
        const bool fPaired = (IsHighSurrogate(ch) && i + 1 < strPath.size() && IsLowSurrogate(strPath[i + 1])) ||
                             (IsLowSurrogate(ch) && i > 0 && IsHighSurrogate(strPath[i - 1]));
        if (ch < 0x20 || ch == 0x7F || ((IsHighSurrogate(ch) || IsLowSurrogate(ch)) && !fPaired))
        {
            wchar_t sz[12] = {};
            _snwprintf(sz, 11, L"<U+%04X>", static_cast<unsigned>(ch));
            str += sz;
        }
        else
        {
            str += ch;
        }
    }
    return str + L"\"";
}

std::wstring HexCode(HRESULT hr)
{
    wchar_t sz[16] = {};
    _snwprintf(sz, 15, L"0x%08lX", static_cast<unsigned long>(hr));
    return sz;
}

std::wstring ErrorText(HRESULT hr)
{
    wchar_t sz[512] = {};
    if (ExclHostFormatError(hr, sz, ARRAYSIZE(sz)) != S_OK)
        return std::wstring();
    return sz;
}

std::wstring CodeText(HRESULT hr)
{
    const std::wstring strHex = HexCode(hr);
    std::wstring strText = ErrorText(hr);
    // The library's sentence for a code the system has none for names it:
    // "no description for 0x80040154".
    if (strText.empty() || strText.find(strHex) != std::wstring::npos)
        strText = L"no description";
    return strText + L" (" + strHex + L")";
}
