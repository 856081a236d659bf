#pragma once
// A trace viewer window as the trace sink looks for it: a top-level window of
// class "Dbs" with a list box of control id 120, owned by the test's thread.

#include <windows.h>

#include <string>
#include <vector>

class CTraceViewer
{
public:
    //! fWithList false: a viewer without the list box. dwExStyle e.g. WS_EX_TOPMOST.
    explicit CTraceViewer(bool fWithList = true, DWORD dwExStyle = 0);
    ~CTraceViewer();
    CTraceViewer(const CTraceViewer&) = delete;
    CTraceViewer& operator=(const CTraceViewer&) = delete;

    HWND Window() const { return m_hWnd; }
    HWND List() const { return m_hList; }
    std::vector<std::wstring> Lines() const;
    //! LB_GETCURSEL: the selected line, or LB_ERR.
    LRESULT Selected() const;

    //! Serves this thread's windows while waiting for a handle (a child that
    //! sends us lines would otherwise block). false on time-out.
    static bool PumpUntil(HANDLE hWaitFor, DWORD dwTimeoutMs);

private:
    HWND m_hWnd = nullptr;
    HWND m_hList = nullptr;
};
