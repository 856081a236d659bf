#pragma once
// Trace sink: time-stamped lines to an outside trace viewer window, or to the
// debugger output when no viewer was there at start-up.

#include <windows.h>

class CDbs
{
public:
    //! Looks for the viewer once; at most 258 characters of pszName are kept.
    explicit CDbs(LPCWSTR pszName);
    //! Takes a topmost viewer out of the topmost band, without moving it.
    virtual ~CDbs();

    CDbs(const CDbs&) = delete;
    CDbs& operator=(const CDbs&) = delete;

    //! printf-style with the platform's wide meaning (%s takes a wide string).
    void Trace(LPCWSTR pszFormat, ...);
    void Output(LPCWSTR pszLine);

    static constexpr int kViewerListId = 120;
    static constexpr int kMessageChars = 1023;
    static constexpr int kLineChars = 1067;

private:
    HWND m_hList;
    WCHAR m_szName[260];
};

extern CDbs g_Dbs;
