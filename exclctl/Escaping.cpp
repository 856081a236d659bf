#include "Escaping.h"

#include <cwchar>

#include "exclhost.h"

namespace
{
bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }
bool IsControl(wchar_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

std::wstring UnitEscape(wchar_t ch)
{
    wchar_t sz[8] = {};
    _snwprintf(sz, 7, L"\\u%04X", static_cast<unsigned>(ch));
    return sz;
}
} // namespace

std::wstring Quoted(const std::wstring& strText)
{
    std::wstring str = L"\"";
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const wchar_t ch = strText[i];
        switch (ch)
        {
        case L'\\': str += L"\\\\"; break;
        case L'"': str += L"\\\""; break;
        case L'\n': str += L"\\n"; break;
        case L'\r': str += L"\\r"; break;
        case L'\t': str += L"\\t"; break;
        default:
            if (IsHighSurrogate(ch) && i + 1 < strText.size() && IsLowSurrogate(strText[i + 1]))
            {
                str += ch;
                str += strText[++i];
            }
            else if (IsControl(ch) || IsHighSurrogate(ch) || IsLowSurrogate(ch))
            {
                str += UnitEscape(ch);
            }
            else
            {
                str += ch;
            }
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
