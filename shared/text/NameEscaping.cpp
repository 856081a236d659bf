#include "NameEscaping.h"

#include <cwchar>

namespace
{
bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }
bool IsControl(wchar_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }
bool IsPrintableAscii(wchar_t ch) { return ch >= 0x20 && ch <= 0x7E; }

void AppendUnitEscape(wchar_t ch, std::wstring* pstr)
{
    wchar_t sz[8] = {};
    // The platform's family: the wide format as written.
    _snwprintf(sz, 7, L"\\u%04X", static_cast<unsigned>(ch));
    *pstr += sz;
}
} // namespace

std::wstring QuotedName(const std::wstring& strText, ENameQuoting quoting)
{
    const bool fAscii = quoting == ENameQuoting::Ascii;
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
            if (fAscii)
            {
                if (IsPrintableAscii(ch))
                    str += ch;
                else if (ch == L'\0')
                    str += L"\\0";
                else
                    AppendUnitEscape(ch, &str);
            }
            else if (IsHighSurrogate(ch) && i + 1 < strText.size() && IsLowSurrogate(strText[i + 1]))
            {
                str += ch;
                str += strText[++i];
            }
            else if (IsControl(ch) || IsHighSurrogate(ch) || IsLowSurrogate(ch))
            {
                AppendUnitEscape(ch, &str);
            }
            else
            {
                str += ch;
            }
        }
    }
    return str + L"\"";
}
