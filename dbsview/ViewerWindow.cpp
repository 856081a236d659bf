#include "ViewerWindow.h"

#include <commdlg.h>

#include "DbsViewProtocol.h"

namespace
{
HMENU CreateViewerMenu()
{
    HMENU hFile = ::CreatePopupMenu();
    ::AppendMenuW(hFile, MF_STRING, DbsView::kCmdSave, L"&Save all lines...\tCtrl+S");
    ::AppendMenuW(hFile, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hFile, MF_STRING, DbsView::kCmdExit, L"E&xit");
    HMENU hEdit = ::CreatePopupMenu();
    ::AppendMenuW(hEdit, MF_STRING, DbsView::kCmdCopy, L"&Copy selected lines\tCtrl+C");
    ::AppendMenuW(hEdit, MF_STRING, DbsView::kCmdSelectAll, L"Select &all\tCtrl+A");
    ::AppendMenuW(hEdit, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hEdit, MF_STRING, DbsView::kCmdClear, L"C&lear\tCtrl+L");
    HMENU hMenu = ::CreateMenu();
    ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hFile), L"&File");
    ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hEdit), L"&Edit");
    return hMenu;
}

HACCEL CreateViewerKeys()
{
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'S', DbsView::kCmdSave},
        {FVIRTKEY | FCONTROL, 'C', DbsView::kCmdCopy},
        {FVIRTKEY | FCONTROL, 'A', DbsView::kCmdSelectAll},
        {FVIRTKEY | FCONTROL, 'L', DbsView::kCmdClear},
    };
    return ::CreateAcceleratorTableW(keys, static_cast<int>(sizeof(keys) / sizeof(keys[0])));
}
} // namespace

CViewerWindow::~CViewerWindow()
{
    if (m_hAccel)
        ::DestroyAcceleratorTable(m_hAccel);
}

bool CViewerWindow::Create(int nCmdShow)
{
    if (!m_options.strLogPath.empty() && !m_log.Open(m_options.strLogPath))
        return false;
    m_uBringForward = ::RegisterWindowMessageW(DbsView::kBringForwardMessage);
    m_hAccel = CreateViewerKeys();
    if (!m_uBringForward || !m_hAccel)
        return false;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = DbsView::kWindowClass;
    if (!::RegisterClassExW(&wc))
        return false;
    // Topmost while open: the sinks take it out of the band as their program
    // ends, which is how a user sees that a traced program has finished.
    HMENU hMenu = CreateViewerMenu();
    m_hWnd = ::CreateWindowExW(WS_EX_TOPMOST, DbsView::kWindowClass, L"Trace viewer", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 720, 420, nullptr, hMenu, wc.hInstance, this);
    if (!m_hWnd)
    {
        ::DestroyMenu(hMenu);
        return false;
    }
    ::ShowWindow(m_hWnd, nCmdShow);
    return true;
}

bool CViewerWindow::TranslateKeys(MSG* pMsg) const
{
    return m_hWnd && ::TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg) != 0;
}

LRESULT CALLBACK CViewerWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE)
    {
        auto* pThis = static_cast<CViewerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    }
    auto* pThis = reinterpret_cast<CViewerWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    return pThis ? pThis->OnMessage(uMsg, wParam, lParam) : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CViewerWindow::ListProc(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* pThis = reinterpret_cast<CViewerWindow*>(::GetWindowLongPtrW(hList, GWLP_USERDATA));
    return pThis->OnListMessage(uMsg, wParam, lParam);
}

bool CViewerWindow::CreateList()
{
    // Not sorted: a line's index is its place in time. Several lines may be
    // selected, for copying.
    m_hList = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT |
                                    LBS_EXTENDEDSEL | LBS_NOTIFY,
                                0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(DbsView::kListId)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hList)
        return false;
    ::SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(ANSI_FIXED_FONT)), FALSE);
    // Room for lines as long as a sink makes them (1067 characters).
    ::SendMessageW(m_hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(1100) * 8, 0);
    ::SetWindowLongPtrW(m_hList, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnListProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
    return m_pfnListProc != nullptr;
}

LRESULT CViewerWindow::OnListMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        const LRESULT lIndex = ::CallWindowProcW(m_pfnListProc, m_hList, uMsg, wParam, lParam);
        // Only what the list box took; lParam is its copy's source, a string
        // (the list box keeps strings and is not owner-drawn).
        if (lIndex >= 0 && lParam)
            m_log.Append(reinterpret_cast<LPCWSTR>(lParam));
        return lIndex;
    }
    case LB_SETCURSEL:
    {
        // A list that allows several selected lines refuses LB_SETCURSEL; a
        // sink means "this line alone, scrolled to", which it gets.
        const LRESULT cLines = ::CallWindowProcW(m_pfnListProc, m_hList, LB_GETCOUNT, 0, 0);
        const int iLine = static_cast<int>(wParam);
        ::CallWindowProcW(m_pfnListProc, m_hList, LB_SETSEL, FALSE, -1);
        if (iLine < 0 || iLine >= cLines)
            return LB_ERR;
        ::CallWindowProcW(m_pfnListProc, m_hList, LB_SETSEL, TRUE, iLine);
        ::CallWindowProcW(m_pfnListProc, m_hList, LB_SETANCHORINDEX, static_cast<WPARAM>(iLine), 0);
        ::CallWindowProcW(m_pfnListProc, m_hList, LB_SETCARETINDEX, static_cast<WPARAM>(iLine), FALSE);
        return iLine;
    }
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(m_hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnListProc));
        break;
    default:
        break;
    }
    return ::CallWindowProcW(m_pfnListProc, m_hList, uMsg, wParam, lParam);
}

LRESULT CViewerWindow::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == m_uBringForward && m_uBringForward)
    {
        BringForward();
        return 0;
    }
    switch (uMsg)
    {
    case WM_CREATE:
        return CreateList() ? 0 : -1;
    case WM_SIZE:
        ::MoveWindow(m_hList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        ::SetFocus(m_hList);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
    }
}

void CViewerWindow::OnCommand(WORD wCommand)
{
    switch (wCommand)
    {
    case DbsView::kCmdSave:
        Save();
        break;
    case DbsView::kCmdCopy:
        CopySelected();
        break;
    case DbsView::kCmdSelectAll:
        ::SendMessageW(m_hList, LB_SETSEL, TRUE, -1);
        break;
    case DbsView::kCmdClear:
        ::SendMessageW(m_hList, LB_RESETCONTENT, 0, 0);
        break;
    case DbsView::kCmdExit:
        ::DestroyWindow(m_hWnd);
        break;
    default:
        break;
    }
}

void CViewerWindow::BringForward()
{
    // The starter has allowed this process to take the foreground.
    if (::IsIconic(m_hWnd))
        ::ShowWindow(m_hWnd, SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
}

std::wstring CViewerWindow::Line(LRESULT iLine) const
{
    const LRESULT cch = ::SendMessageW(m_hList, LB_GETTEXTLEN, static_cast<WPARAM>(iLine), 0);
    if (cch < 0)
        return std::wstring();
    std::wstring strLine(static_cast<size_t>(cch) + 1, L'\0');
    const LRESULT cchGot =
        ::SendMessageW(m_hList, LB_GETTEXT, static_cast<WPARAM>(iLine), reinterpret_cast<LPARAM>(&strLine[0]));
    strLine.resize(cchGot < 0 ? 0 : static_cast<size_t>(cchGot));
    return strLine;
}

std::vector<std::wstring> CViewerWindow::AllLines() const
{
    std::vector<std::wstring> lines;
    const LRESULT cLines = ::SendMessageW(m_hList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < cLines; ++i)
        lines.push_back(Line(i));
    return lines;
}

void CViewerWindow::CopySelected() const
{
    const LRESULT cSelected = ::SendMessageW(m_hList, LB_GETSELCOUNT, 0, 0);
    if (cSelected <= 0)
        return;
    std::vector<int> selected(static_cast<size_t>(cSelected));
    const LRESULT cGot = ::SendMessageW(m_hList, LB_GETSELITEMS, static_cast<WPARAM>(cSelected),
                                        reinterpret_cast<LPARAM>(selected.data()));
    if (cGot <= 0)
        return;
    selected.resize(static_cast<size_t>(cGot));
    std::wstring strText;
    for (int iLine : selected)
    {
        if (!strText.empty())
            strText += L"\r\n";
        strText += Line(iLine);
    }

    const SIZE_T cb = (strText.size() + 1) * sizeof(wchar_t);
    HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, cb);
    if (!hText)
        return;
    void* pText = ::GlobalLock(hText);
    if (!pText)
    {
        ::GlobalFree(hText);
        return;
    }
    memcpy(pText, strText.c_str(), cb);
    ::GlobalUnlock(hText);
    if (!::OpenClipboard(m_hWnd))
    {
        ::GlobalFree(hText);
        return;
    }
    ::EmptyClipboard();
    // The clipboard owns the text once it took it.
    if (!::SetClipboardData(CF_UNICODETEXT, hText))
        ::GlobalFree(hText);
    ::CloseClipboard();
}

void CViewerWindow::Save()
{
    std::wstring strPath = m_options.strSavePath;
    if (strPath.empty())
    {
        wchar_t szPath[MAX_PATH] = L"trace.txt";
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files\0*.*\0";
        ofn.lpstrFile = szPath;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = L"txt";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        if (!::GetSaveFileNameW(&ofn))
            return; // cancelled, or nothing the user can act on
        strPath = szPath;
    }
    if (!SaveLines(strPath, AllLines()))
        ShowError(L"The lines could not be saved", ::GetLastError());
}

void CViewerWindow::ShowError(LPCWSTR pszWhat, DWORD dwError) const
{
    wchar_t szText[256];
    _snwprintf_s(szText, _countof(szText), _TRUNCATE, L"%s (error %lu).", pszWhat, dwError);
    ::MessageBoxW(m_hWnd, szText, L"Trace viewer", MB_OK | MB_ICONERROR);
}
