#pragma once
// Trace sink: time-stamped lines to an outside trace viewer window, or to the
// debugger output when no viewer was there at start-up or the viewer did not
// take a line in time.

#include <windows.h>

#include <stdarg.h>

#include "DbsViewerContract.h"

class CDbs
{
public:
    //! Looks for the viewer once; at most 258 characters of pszName are kept.
    explicit CDbs(LPCWSTR pszName);
    //! Asks a topmost viewer to leave the topmost band, without moving it;
    //! does not wait for the viewer to do so.
    virtual ~CDbs();

    CDbs(const CDbs&) = delete;
    CDbs& operator=(const CDbs&) = delete;

    //! printf-style with the platform's wide meaning (%s takes a wide string),
    //! stamped with the local time read before anything is formatted.
    void Trace(LPCWSTR pszFormat, ...);
    //! Trace with the time given: the same line, composed the same way.
    void TraceAt(const SYSTEMTIME& st, LPCWSTR pszFormat, ...);
    //! To the viewer's list box, or the debugger output. Never waits for the
    //! viewer longer than kViewerTimeoutMs per message.
    void Output(LPCWSTR pszLine);

    static constexpr int kViewerListId = DbsViewer::kListId;
    static constexpr int kMessageChars = 1023;
    static constexpr int kLineChars = 1067;
    //! How long one message to the viewer may take. A viewer that answers
    //! does so in well under a millisecond; anything of another program's that
    //! is slower than this holds up our caller, and our exit, for nothing.
    static constexpr UINT kViewerTimeoutMs = 500;

private:
    void TraceAtV(const SYSTEMTIME& st, LPCWSTR pszFormat, va_list args);

    HWND m_hList;
    WCHAR m_szName[260];
};

extern CDbs g_Dbs;
