#include "TraceViewer.h"

#include <gtest/gtest.h>

namespace
{
const wchar_t kViewerClass[] = L"Dbs";
constexpr int kListId = 120;

void RegisterViewerClass()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kViewerClass;
    // Registered once per process; a second registration fails harmlessly.
    ::RegisterClassW(&wc);
}
} // namespace

CTraceViewer::CTraceViewer(bool fWithList, DWORD dwExStyle)
{
    RegisterViewerClass();
    m_hWnd = ::CreateWindowExW(dwExStyle, kViewerClass, L"trace viewer", WS_OVERLAPPEDWINDOW, 40, 40,
                               600, 400, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(m_hWnd, nullptr) << "no viewer window (is DISPLAY set?), error " << ::GetLastError();
    if (m_hWnd && fWithList)
    {
        m_hList = ::CreateWindowExW(0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 580,
                                    360, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                                    ::GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(m_hList, nullptr);
    }
    // Shown only where the z-order matters: under Wine without a window
    // manager every shown window takes seconds to go away.
    if (m_hWnd && (dwExStyle & WS_EX_TOPMOST))
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

CTraceViewer::~CTraceViewer()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

std::vector<std::wstring> CTraceViewer::Lines() const
{
    std::vector<std::wstring> lines;
    if (!m_hList)
        return lines;
    const LRESULT cLines = ::SendMessageW(m_hList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < cLines; ++i)
    {
        const LRESULT cch = ::SendMessageW(m_hList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring strLine(static_cast<size_t>(cch) + 1, L'\0');
        ::SendMessageW(m_hList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&strLine[0]));
        strLine.resize(static_cast<size_t>(cch));
        lines.push_back(strLine);
    }
    return lines;
}

LRESULT CTraceViewer::Selected() const
{
    return m_hList ? ::SendMessageW(m_hList, LB_GETCURSEL, 0, 0) : LB_ERR;
}

bool CTraceViewer::PumpUntil(HANDLE hWaitFor, DWORD dwTimeoutMs)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeoutMs;
    for (;;)
    {
        const ULONGLONG ullNow = ::GetTickCount64();
        if (ullNow >= ullEnd)
            return false;
        const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &hWaitFor, FALSE,
                                                         static_cast<DWORD>(ullEnd - ullNow), QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0)
            return true;
        if (dwWait != WAIT_OBJECT_0 + 1)
            return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}
