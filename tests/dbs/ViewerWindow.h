#pragma once
// A stand-in for the outside trace viewer: a top-level window of class "Dbs"
// with (or without) a list box child, owned by the test's thread.

#include <windows.h>

#include <string>
#include <vector>

class CViewerWindow
{
public:
    static constexpr int kListId = 120;

    CViewerWindow() = default;
    ~CViewerWindow() { Destroy(); }
    CViewerWindow(const CViewerWindow&) = delete;
    CViewerWindow& operator=(const CViewerWindow&) = delete;

    //! The top-level window, shown without activation; no list box yet.
    bool Create(DWORD dwExStyle = 0);
    //! A list box child with the given control id.
    bool AddList(int idList = kListId);
    void Destroy();

    HWND Window() const { return m_hWnd; }
    std::vector<std::wstring> Items() const;
    LRESULT CurSel() const;

private:
    HWND m_hWnd = nullptr;
    HWND m_hList = nullptr;
};

//! Handles whatever is queued for this thread: the sends and window changes
//! that other processes aim at our viewer only take effect while we pump.
void PumpMessages();
//! Waits for h, pumping meanwhile; true when h was signalled in time.
bool WaitPumping(HANDLE h, DWORD dwTimeoutMs);
