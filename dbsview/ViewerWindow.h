#pragma once
// The viewer's window: a topmost top-level window of class "Dbs" whose list
// box (id 120) takes the lines that trace sinks send it, and, on request, the
// session's debugger output. The list box is subclassed: lines added to it go
// to the log as well, and a sink's LB_SETCURSEL selects the new line alone
// although the list allows several.

#include <windows.h>

#include <string>
#include <vector>

#include "DebugOutputReader.h"
#include "GdiHolders.h"
#include "LineFile.h"
#include "ViewerOptions.h"

class CViewerWindow
{
public:
    explicit CViewerWindow(const CViewerOptions& options) : m_options(options) {}
    CViewerWindow(const CViewerWindow&) = delete;
    CViewerWindow& operator=(const CViewerWindow&) = delete;

    //! Opens the log, creates the window with its list box and shows it;
    //! false when any of that fails, with the reason in StartError().
    bool Create(int nCmdShow);
    const std::wstring& StartError() const { return m_strStartError; }
    HWND Window() const { return m_hWnd; }
    //! Keys of the menu, for the message loop.
    bool TranslateKeys(MSG* pMsg) const;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListProc(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR uIdSubclass,
                                     DWORD_PTR dwRefData);
    LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnListMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool CreateList();
    void SetDpi(UINT uDpi);
    void OnCommand(WORD wCommand);
    void BringForward();

    void StartDebugOutput();
    void StopDebugOutput();
    void ShowDebugOutput();
    //! A line of the viewer's own (a notice), stamped and marked as such.
    void AddOwnLine(const std::wstring& strText);
    //! Adds a line as a sink does: logged, selected alone, scrolled to.
    void AddLine(const std::wstring& strLine);

    std::vector<std::wstring> AllLines() const;
    std::wstring Line(LRESULT iLine) const;
    void CopySelected() const;
    void Save();
    void ShowError(const std::wstring& strText) const;

    CViewerOptions m_options;
    CLineLog m_log;
    CDebugOutputReader m_debugOutput;
    CUniqueFont m_font;
    std::wstring m_strStartError;
    HWND m_hWnd = nullptr;
    HWND m_hList = nullptr;
    HACCEL m_hAccel = nullptr; // a resource's: freed with the module
    UINT m_uBringForward = 0;
    UINT m_uDpi = 0;
};
