#include "Console.h"

#include <new>

#include "TextUtf8.h"

namespace
{
// Windows readers of a file or pipe (Notepad, cmd's type and more, findstr)
// expect CR LF; the texts are written with LF alone.
std::wstring WithCrLf(const std::wstring& strText)
{
    std::wstring str;
    str.reserve(strText.size() + strText.size() / 16);
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] == L'\n' && (i == 0 || strText[i - 1] != L'\r'))
            str += L'\r';
        str += strText[i];
    }
    return str;
}
} // namespace

COutput::COutput(DWORD nStdHandle) : m_h(::GetStdHandle(nStdHandle)), m_fUsable(false), m_fConsole(false)
{
    // No standard handle is null or INVALID_HANDLE_VALUE (-1), depending on how
    // the process was started.
    const LONG_PTR lHandle = reinterpret_cast<LONG_PTR>(m_h);
    m_fUsable = lHandle != 0 && lHandle != -1;
    DWORD dwMode = 0;
    m_fConsole = m_fUsable && ::GetConsoleMode(m_h, &dwMode);
}

void COutput::Write(const std::wstring& strText) const noexcept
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
    std::string strUtf8;
    try
    {
        strUtf8 = Utf8(WithCrLf(strText));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    if (strUtf8.empty())
        return;
    ::WriteFile(m_h, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &dwDone, nullptr);
}
