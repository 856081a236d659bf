#pragma once
// The viewer's window: a topmost top-level window of class "Dbs" whose list
// box (id 120) takes the lines that trace sinks send it. The list box is
// subclassed: lines added to it go to the log as well, and a sink's
// LB_SETCURSEL selects the new line alone although the list allows several.

#include <windows.h>

#include <string>
#include <vector>

#include "LineFile.h"
#include "ViewerOptions.h"

class CViewerWindow
{
public:
    explicit CViewerWindow(const SViewerOptions& options) : m_options(options) {}
    CViewerWindow(const CViewerWindow&) = delete;
    CViewerWindow& operator=(const CViewerWindow&) = delete;

    //! Opens the log, registers the class, creates and shows the window;
    //! false (GetLastError set) when any of that fails.
    bool Create(int nCmdShow);
    HWND Window() const { return m_hWnd; }
    //! Keys of the menu, for the message loop.
    bool TranslateKeys(MSG* pMsg) const;

    ~CViewerWindow();

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListProc(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnListMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool CreateList();
    void OnCommand(WORD wCommand);
    void BringForward();

    std::vector<std::wstring> AllLines() const;
    std::wstring Line(LRESULT iLine) const;
    void CopySelected() const;
    void Save();
    void ShowError(LPCWSTR pszWhat, DWORD dwError) const;

    SViewerOptions m_options;
    CLineLog m_log;
    HWND m_hWnd = nullptr;
    HWND m_hList = nullptr;
    WNDPROC m_pfnListProc = nullptr;
    HACCEL m_hAccel = nullptr;
    UINT m_uBringForward = 0;
};
