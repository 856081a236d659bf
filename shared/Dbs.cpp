#include "Dbs.h"

#include <stdarg.h>
#include <stdio.h>

namespace
{
const WCHAR kViewerClass[] = L"Dbs";
}

CDbs::CDbs(LPCWSTR pszName) : m_hList(nullptr), m_szName{}
{
    HWND hViewer = ::FindWindowW(kViewerClass, nullptr);
    if (hViewer)
        m_hList = ::GetDlgItem(hViewer, kViewerListId);
    // cppcheck-suppress lstrcpynWCalled ; the truncating copy (258 characters and the NUL)
    // is the one wanted, and pszName is always a literal of ours, never a bad pointer.
    ::lstrcpynW(m_szName, pszName, 259);
}

CDbs::~CDbs()
{
    // Looked up afresh: the viewer may have been restarted since construction.
    HWND hViewer = ::FindWindowW(kViewerClass, nullptr);
    if (hViewer)
        ::SetWindowPos(hViewer, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CDbs::Trace(LPCWSTR pszFormat, ...)
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);

    // The platform's own formatter, in which %s takes a wide string. With
    // _TRUNCATE a longer text is cut to the buffer less one, and still ends
    // with a NUL.
    WCHAR szMessage[kMessageChars + 1] = {};
    va_list args;
    va_start(args, pszFormat);
    _vsnwprintf_s(szMessage, _countof(szMessage), _TRUNCATE, pszFormat, args);
    va_end(args);

    WCHAR szLine[kLineChars + 1] = {};
    _snwprintf_s(szLine, _countof(szLine), _TRUNCATE, L"%02d/%02d %02d:%02d:%02d %s %s", st.wDay,
                 st.wMonth, st.wHour, st.wMinute, st.wSecond, m_szName, szMessage);
    Output(szLine);
}

void CDbs::Output(LPCWSTR pszLine)
{
    if (!m_hList)
    {
        ::OutputDebugStringW(pszLine);
        return;
    }
    // Synchronous sends: the list box copies the text before the call returns.
    // A viewer that has gone away loses the line; nobody is told.
    LRESULT lIndex = ::SendMessageW(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszLine));
    ::SendMessageW(m_hList, LB_SETCURSEL, static_cast<WPARAM>(lIndex), 0);
}
