#include "ViewerWindow.h"

namespace
{
const WCHAR kViewerClass[] = L"Dbs";

bool RegisterViewerClass()
{
    static const bool s_fRegistered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kViewerClass;
        return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return s_fRegistered;
}
} // namespace

bool CViewerWindow::Create(DWORD dwExStyle)
{
    Destroy();
    if (!RegisterViewerClass())
        return false;
    m_hWnd = ::CreateWindowExW(dwExStyle, kViewerClass, L"trace viewer", WS_OVERLAPPEDWINDOW, 40, 30,
                               400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd)
        return false;
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    PumpMessages();
    return true;
}

bool CViewerWindow::AddList(int idList)
{
    if (!m_hWnd)
        return false;
    // No LBS_SORT: items stay in the order they came, as a trace needs.
    m_hList = ::CreateWindowExW(0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 380,
                                260, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idList)),
                                ::GetModuleHandleW(nullptr), nullptr);
    return m_hList != nullptr;
}

void CViewerWindow::Destroy()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd); // takes the list box with it
    m_hWnd = nullptr;
    m_hList = nullptr;
    PumpMessages();
}

std::vector<std::wstring> CViewerWindow::Items() const
{
    std::vector<std::wstring> items;
    if (!m_hList)
        return items;
    const LRESULT cItems = ::SendMessageW(m_hList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < cItems; ++i)
    {
        const LRESULT cch = ::SendMessageW(m_hList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring strItem(cch < 0 ? 0 : static_cast<size_t>(cch) + 1, L'\0');
        const LRESULT cchGot = ::SendMessageW(m_hList, LB_GETTEXT, static_cast<WPARAM>(i),
                                              reinterpret_cast<LPARAM>(&strItem[0]));
        strItem.resize(cchGot < 0 ? 0 : static_cast<size_t>(cchGot));
        items.push_back(strItem);
    }
    return items;
}

LRESULT CViewerWindow::CurSel() const
{
    return m_hList ? ::SendMessageW(m_hList, LB_GETCURSEL, 0, 0) : LB_ERR;
}

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool WaitPumping(HANDLE h, DWORD dwTimeoutMs)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeoutMs;
    for (;;)
    {
        const ULONGLONG ullNow = ::GetTickCount64();
        if (ullNow >= ullEnd)
            return ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
        const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &h, FALSE,
                                                         static_cast<DWORD>(ullEnd - ullNow), QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0)
            return true;
        if (dwWait != WAIT_OBJECT_0 + 1)
            return false;
        PumpMessages();
    }
}
