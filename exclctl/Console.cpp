#include "Console.h"

#include <cwchar>

#include "exclhost.h"

COutput::COutput(DWORD nStdHandle) : m_h(::GetStdHandle(nStdHandle)), m_fUsable(false), m_fConsole(false)
{
    // No standard handle is null or INVALID_HANDLE_VALUE (-1), depending on how
    // the process was started.
    const LONG_PTR lHandle = reinterpret_cast<LONG_PTR>(m_h);
    m_fUsable = lHandle != 0 && lHandle != -1;
    DWORD dwMode = 0;
    m_fConsole = m_fUsable && ::GetConsoleMode(m_h, &dwMode);
}

void COutput::Write(const std::wstring& strText) const
{
    if (!m_fUsable || strText.empty())
        return;
    // Nothing useful can be done when the output itself fails: it is the
    // channel that would report it.
    DWORD dwDone = 0;
    if (m_fConsole)
    {
        ::WriteConsoleW(m_h, strText.data(), static_cast<DWORD>(strText.size()), &dwDone, nullptr);
        return;
    }
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (cb <= 0)
        return;
    std::string strUtf8(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), &strUtf8[0], cb, nullptr,
                          nullptr);
    ::WriteFile(m_h, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &dwDone, nullptr);
}

namespace
{
std::wstring UnitEscape(wchar_t ch)
{
    wchar_t sz[8] = {};
    _snwprintf(sz, 7, L"\\u%04X", static_cast<unsigned>(ch));
    return sz;
}

// Quoted for a person (fReadable: NUL as \0 and DEL escaped too) or as a JSON
// string; both escape what would otherwise not show or not parse.
std::wstring Escaped(const std::wstring& strText, bool fReadable)
{
    std::wstring str = L"\"";
    for (wchar_t ch : strText)
    {
        switch (ch)
        {
        case L'\\': str += L"\\\\"; break;
        case L'"': str += L"\\\""; break;
        case L'\n': str += L"\\n"; break;
        case L'\r': str += L"\\r"; break;
        case L'\t': str += L"\\t"; break;
        default:
            if (fReadable && ch == L'\0')
                str += L"\\0";
            else if (ch < 0x20 || (fReadable && ch == 0x7F))
                str += UnitEscape(ch);
            else
                str += ch;
        }
    }
    return str + L"\"";
}
} // namespace

std::wstring Quoted(const std::wstring& strName)
{
    return Escaped(strName, true);
}

std::wstring JsonString(const std::wstring& strValue)
{
    return Escaped(strValue, false);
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
