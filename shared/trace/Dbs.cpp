#include "Dbs.h"

#include <stdio.h>

namespace
{
// The viewer belongs to some other program, which may have stopped serving
// its messages: every message to it is bounded. SMTO_ABORTIFHUNG gives up at
// once on a viewer the system already counts as hung; SMTO_BLOCK keeps the
// sink's caller from running other messages sent to it meanwhile.
constexpr UINT kSendFlags = SMTO_BLOCK | SMTO_ABORTIFHUNG;

bool SendToViewer(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD_PTR* pdwResult)
{
    return ::SendMessageTimeoutW(hList, uMsg, wParam, lParam, kSendFlags, CDbs::kViewerTimeoutMs,
                                 pdwResult) != 0;
}
} // namespace

CDbs::CDbs(LPCWSTR pszName) : m_hList(nullptr), m_szName{}
{
    HWND hViewer = ::FindWindowW(DbsViewer::kWindowClass, nullptr);
    if (hViewer)
        m_hList = ::GetDlgItem(hViewer, kViewerListId);
    // cppcheck-suppress lstrcpynWCalled ; the truncating copy (258 characters and the NUL)
    // is the one wanted, and pszName is always a literal of ours, never a bad pointer.
    ::lstrcpynW(m_szName, pszName, 259);
}

CDbs::~CDbs()
{
    // Looked up afresh: the viewer may have been restarted since construction.
    // Asynchronous: the request is queued for the viewer's thread, so a viewer
    // that no longer serves its messages cannot hold the process at its exit.
    // Whether the viewer carries it out is its own affair.
    HWND hViewer = ::FindWindowW(DbsViewer::kWindowClass, nullptr);
    if (hViewer)
        ::SetWindowPos(hViewer, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

void CDbs::Trace(LPCWSTR pszFormat, ...)
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    va_list args;
    va_start(args, pszFormat);
    TraceAtV(st, pszFormat, args);
    va_end(args);
}

void CDbs::TraceAt(const SYSTEMTIME& st, LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    TraceAtV(st, pszFormat, args);
    va_end(args);
}

void CDbs::TraceAtV(const SYSTEMTIME& st, LPCWSTR pszFormat, va_list args)
{
    // The platform's own formatter, in which %s takes a wide string. With
    // _TRUNCATE a longer text is cut to the buffer less one, and still ends
    // with a NUL.
    WCHAR szMessage[kMessageChars + 1] = {};
    _vsnwprintf_s(szMessage, _countof(szMessage), _TRUNCATE, pszFormat, args);

    WCHAR szLine[kLineChars + 1] = {};
    _snwprintf_s(szLine, _countof(szLine), _TRUNCATE, L"%02d/%02d %02d:%02d:%02d %s %s", st.wDay,
                 st.wMonth, st.wHour, st.wMinute, st.wSecond, m_szName, szMessage);
    Output(szLine);
}

void CDbs::Output(LPCWSTR pszLine)
{
    // Synchronous sends: the list box has copied the text before the call
    // returns. On a time-out the call has given up, and the text was copied
    // for the viewer's process already: the viewer is always another
    // program's window (within one process the text would not be copied, and
    // a late list box would read a buffer that is gone).
    DWORD_PTR dwIndex = static_cast<DWORD_PTR>(LB_ERR);
    const bool fAdded = m_hList && SendToViewer(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszLine),
                                                &dwIndex) &&
                        static_cast<LRESULT>(dwIndex) >= 0;
    if (!fAdded)
    {
        // No viewer, or one that did not take the line (gone, hung, too slow,
        // out of space): the line is not lost.
        ::OutputDebugStringW(pszLine);
        return;
    }
    // Only the selection is left to do: a viewer that does not answer in time
    // keeps the line without it, so its result is deliberately not looked at.
    DWORD_PTR dwIgnored = 0;
    SendToViewer(m_hList, LB_SETCURSEL, dwIndex, 0, &dwIgnored);
}
