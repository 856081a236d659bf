#pragma once
// dbsview started as a real process, its window found by its process id, and
// ended by that id alone: WM_CLOSE first, the process handle if it stays.
// Every call into it from the test is bounded.

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DbsViewProtocol.h"
#include "UniqueHandle.h"

constexpr DWORD kViewerTimeoutMs = 20000;

//! Polls until fnDone() holds, within the viewer's bound: the viewer does
//! posted commands in its own time.
template <typename TFn>
bool AwaitCondition(TFn fnDone)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kViewerTimeoutMs;
    while (!fnDone())
    {
        if (::GetTickCount64() >= ullEnd)
            return false;
        ::Sleep(20);
    }
    return true;
}

class CViewerProcess
{
public:
    //! Starts dbsview with strArguments after its name; false on failure.
    bool Start(const std::wstring& strArguments = std::wstring());
    //! Waits for the process's own "Dbs" window with its list box: a viewer
    //! whose window is there but still being made is no viewer yet.
    bool AwaitWindow();
    //! WM_CLOSE, then the exit; ended by its handle if it does not go.
    void Close();
    ~CViewerProcess() { Close(); }

    CChildProcess& Child() { return m_child; }
    HWND Window() const { return m_hWnd; }
    HWND List() const { return ::GetDlgItem(m_hWnd, DbsView::kListId); }

    //! The list box's lines, read back through its own messages.
    std::vector<std::wstring> Lines() const;
    LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
    CChildProcess m_child;
    HWND m_hWnd = nullptr;
};

//! dbsview started with nothing to write its text to: no standard handles,
//! and a parent with no console (a suspended process, ended once the start
//! is made), so that what it has to say goes into a message box. Ended by
//! its handle when the holder goes.
class CConsolelessViewer
{
public:
    bool Start(const std::wstring& strArguments);
    //! Waits, within the viewer's bound, for its message box; null if none came.
    HWND AwaitMessageBox() const;
    DWORD Wait(DWORD dwTimeoutMs) const;
    CConsolelessViewer() = default;
    ~CConsolelessViewer();
    CConsolelessViewer(const CConsolelessViewer&) = delete;
    CConsolelessViewer& operator=(const CConsolelessViewer&) = delete;

private:
    CUniqueHandle m_hProcess;
    DWORD m_dwId = 0;
};

//! Runs dbsview with strArguments to its end, its standard output and error
//! both into the file strOutputPath, whose bytes come back in *pstrOutput: what
//! it says instead of a message box. Its exit code, or kNoExit when it did not
//! start or did not end in time (it is ended then).
DWORD RunCapturedViewer(const std::wstring& strArguments, const std::wstring& strOutputPath,
                        std::string* pstrOutput);

//! Top-level windows of class "Dbs" on the desktop.
size_t CountViewerWindows();
//! The window of class "Dbs" that process dwPid owns, or null.
HWND ViewerWindowOf(DWORD dwPid);
