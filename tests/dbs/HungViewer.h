#pragma once
// A trace viewer that stops answering: a "Dbs" window with its list box 120,
// made on a thread of its own that then waits for an event instead of
// serving its messages, as a hung or hostile program would.

#include <windows.h>

#include <thread>

#include "UniqueHandle.h"

class CHungViewer
{
public:
    //! Returns once the window exists and its thread has stopped serving it.
    CHungViewer();
    //! Lets the thread serve what queued up meanwhile, then closes the window.
    ~CHungViewer();
    CHungViewer(const CHungViewer&) = delete;
    CHungViewer& operator=(const CHungViewer&) = delete;

    HWND Window() const { return m_hWnd; }

private:
    void Run();

    CUniqueHandle m_hReady;
    CUniqueHandle m_hRelease;
    HWND m_hWnd = nullptr;
    std::thread m_thread;
};
