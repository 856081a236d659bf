#include "LineText.h"

std::wstring VisibleLine(const std::wstring& strLine)
{
    constexpr wchar_t kFirstPrintable = 0x20;
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring strVisible;
    strVisible.reserve(strLine.size());
    for (const wchar_t ch : strLine)
    {
        if (ch >= kFirstPrintable)
        {
            strVisible += ch;
            continue;
        }
        strVisible += L'\\';
        switch (ch)
        {
        case L'\r':
            strVisible += L'r';
            break;
        case L'\n':
            strVisible += L'n';
            break;
        case L'\t':
            strVisible += L't';
            break;
        default:
            strVisible += L'x';
            strVisible += kHex[(ch >> 4) & 0xF];
            strVisible += kHex[ch & 0xF];
            break;
        }
    }
    return strVisible;
}

std::wstring LineStamp(const SYSTEMTIME& st)
{
    wchar_t szStamp[32];
    _snwprintf_s(szStamp, _countof(szStamp), _TRUNCATE, L"%02d/%02d %02d:%02d:%02d", st.wDay, st.wMonth, st.wHour,
                 st.wMinute, st.wSecond);
    return szStamp;
}
