#include "ViewerWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include "ClipboardText.h"
#include "DbsViewProtocol.h"
#include "LineText.h"
#include "ViewerMessages.h"
#include "ViewerResources.h"

namespace
{
const wchar_t kTitle[] = L"Trace viewer";

// Sizes in device-independent pixels (at kBaseDpi), scaled to the window's DPI.
constexpr int kBaseDpi = 96;
constexpr int kInitialWidthDip = 720;
constexpr int kInitialHeightDip = 420;
constexpr int kFontPoints = 9;
constexpr int kPointsPerInch = 72;
// Room for the longest line a sink makes (1067 characters) with a debugger
// output mark before it.
constexpr int kWidestLineChars = 1100;

constexpr UINT_PTR kListSubclassId = 1;
//! The list box's id until it is ready for the sinks.
constexpr int kListBuildingId = DbsView::kListId + 1;
//! Posted by the debugger output reader when texts wait.
constexpr UINT kMsgDebugOutput = WM_APP + 1;

//! The window's DPI where the platform tells it per window (Windows 10
//! 1607 on), else the system's.
UINT DpiOf(HWND hWnd)
{
    using PfnGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto pfnGetDpiForWindow = reinterpret_cast<PfnGetDpiForWindow>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (pfnGetDpiForWindow && hWnd)
    {
        const UINT uDpi = pfnGetDpiForWindow(hWnd);
        if (uDpi)
            return uDpi;
    }
    HDC hdc = ::GetDC(nullptr);
    const int iDpi = hdc ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 0;
    if (hdc)
        ::ReleaseDC(nullptr, hdc);
    return iDpi > 0 ? static_cast<UINT>(iDpi) : static_cast<UINT>(kBaseDpi);
}

int Scale(int iDip, UINT uDpi)
{
    return ::MulDiv(iDip, static_cast<int>(uDpi), kBaseDpi);
}
} // namespace

bool CViewerWindow::Create(int nCmdShow)
{
    if (!m_options.strLogPath.empty() && !m_log.Open(m_options.strLogPath))
    {
        m_strStartError = PathErrorText(L"The viewer cannot open its log", m_options.strLogPath, ::GetLastError());
        return false;
    }
    const HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
    m_uBringForward = ::RegisterWindowMessageW(DbsView::kBringForwardMessage);
    m_hAccel = ::LoadAcceleratorsW(hInstance, MAKEINTRESOURCEW(IDR_DBSVIEW_KEYS));
    HMENU hMenu = ::LoadMenuW(hInstance, MAKEINTRESOURCEW(IDR_DBSVIEW_MENU));
    if (!m_uBringForward || !m_hAccel || !hMenu)
    {
        m_strStartError = L"The viewer cannot load its resources: " + PlatformText(::GetLastError());
        if (hMenu)
            ::DestroyMenu(hMenu);
        return false;
    }

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = DbsView::kWindowClass;
    // Topmost while open: the sinks take it out of the band as their program
    // ends, which is how a user sees that a traced program has finished.
    const UINT uSystemDpi = DpiOf(nullptr);
    if (!::RegisterClassExW(&wc) ||
        !::CreateWindowExW(WS_EX_TOPMOST, DbsView::kWindowClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, Scale(kInitialWidthDip, uSystemDpi), Scale(kInitialHeightDip, uSystemDpi),
                           nullptr, hMenu, hInstance, this))
    {
        m_strStartError = L"The viewer cannot create its window: " + PlatformText(::GetLastError());
        // A menu that a failed window took is gone with it; this then fails harmlessly.
        ::DestroyMenu(hMenu);
        return false;
    }
    // The window's monitor may have another DPI than the system's that sized it.
    SetDpi(DpiOf(m_hWnd));
    ::ShowWindow(m_hWnd, nCmdShow); // returns the previous visibility, not an error
    if (m_options.fDebugOutput)
        StartDebugOutput();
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

LRESULT CALLBACK CViewerWindow::ListProc(HWND /*hList*/, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR /*uIdSubclass*/, DWORD_PTR dwRefData)
{
    return reinterpret_cast<CViewerWindow*>(dwRefData)->OnListMessage(uMsg, wParam, lParam);
}

bool CViewerWindow::CreateList()
{
    // Not sorted: a line's index is its place in time. Several lines may be
    // selected, for copying. Made under another id, and given the sinks' id
    // once subclassed: a sink that finds it by that id finds it logging.
    m_hList = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT |
                                    LBS_EXTENDEDSEL | LBS_NOTIFY,
                                0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListBuildingId)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hList || !::SetWindowSubclass(m_hList, ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    ::SetLastError(ERROR_SUCCESS);
    return ::SetWindowLongPtrW(m_hList, GWLP_ID, DbsView::kListId) != 0 || ::GetLastError() == ERROR_SUCCESS;
}

void CViewerWindow::SetDpi(UINT uDpi)
{
    m_uDpi = uDpi;
    LOGFONTW lf = {};
    lf.lfHeight = -::MulDiv(kFontPoints, static_cast<int>(uDpi), kPointsPerInch);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    HFONT hFont = ::CreateFontIndirectW(&lf);
    if (!hFont)
        return; // the list keeps the font it has
    // WM_SETFONT and LB_SETHORIZONTALEXTENT answer nothing to check.
    ::SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    m_font.Reset(hFont);

    int cxChar = 0;
    if (HDC hdc = ::GetDC(m_hList))
    {
        const HGDIOBJ hOld = ::SelectObject(hdc, hFont);
        TEXTMETRICW tm = {};
        if (::GetTextMetricsW(hdc, &tm))
            cxChar = tm.tmAveCharWidth;
        ::SelectObject(hdc, hOld);
        ::ReleaseDC(m_hList, hdc);
    }
    if (cxChar > 0)
        ::SendMessageW(m_hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(kWidestLineChars) * cxChar, 0);
}

LRESULT CViewerWindow::OnListMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        const LRESULT lIndex = ::DefSubclassProc(m_hList, uMsg, wParam, lParam);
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
        const LRESULT cLines = ::DefSubclassProc(m_hList, LB_GETCOUNT, 0, 0);
        const int iLine = static_cast<int>(wParam);
        ::DefSubclassProc(m_hList, LB_SETSEL, FALSE, -1);
        if (iLine < 0 || iLine >= cLines)
            return LB_ERR;
        ::DefSubclassProc(m_hList, LB_SETSEL, TRUE, iLine);
        ::DefSubclassProc(m_hList, LB_SETANCHORINDEX, static_cast<WPARAM>(iLine), 0);
        ::DefSubclassProc(m_hList, LB_SETCARETINDEX, static_cast<WPARAM>(iLine), FALSE);
        return iLine;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(m_hList, ListProc, kListSubclassId);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(m_hList, uMsg, wParam, lParam);
}

LRESULT CViewerWindow::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == m_uBringForward && m_uBringForward)
    {
        BringForward();
        return DbsView::kBringForwardAnswer;
    }
    switch (uMsg)
    {
    case WM_CREATE:
        return CreateList() ? 0 : -1;
    case WM_SIZE:
        ::MoveWindow(m_hList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DPICHANGED:
    {
        SetDpi(HIWORD(wParam));
        // The platform's suggestion for the new DPI; a window that keeps its
        // old size is still usable, so a refusal is left alone.
        const RECT* prc = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(m_hWnd, nullptr, prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETFOCUS:
        ::SetFocus(m_hList);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case kMsgDebugOutput:
        ShowDebugOutput();
        return 0;
    case WM_DESTROY:
        m_debugOutput.Stop();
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
    case DbsView::kCmdDebugOutput:
        if (m_debugOutput.IsReading())
            StopDebugOutput();
        else
            StartDebugOutput();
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

void CViewerWindow::StartDebugOutput()
{
    DWORD dwError = ERROR_SUCCESS;
    switch (m_debugOutput.Start(m_hWnd, kMsgDebugOutput, &dwError))
    {
    case CDebugOutputReader::EStart::Reading:
        AddOwnLine(L"showing the debugger output of this session");
        break;
    case CDebugOutputReader::EStart::HeldByAnother:
        AddOwnLine(L"the debugger output is not shown: another debugger output monitor of this session holds it "
                   L"(only one can); close it and choose View > Debugger output again");
        break;
    case CDebugOutputReader::EStart::Failed:
        AddOwnLine(L"the debugger output is not shown: " + PlatformText(dwError));
        break;
    }
    // The check mark only mirrors the state, which the line above has said.
    ::CheckMenuItem(::GetMenu(m_hWnd), DbsView::kCmdDebugOutput,
                    MF_BYCOMMAND | (m_debugOutput.IsReading() ? MF_CHECKED : MF_UNCHECKED));
}

void CViewerWindow::StopDebugOutput()
{
    m_debugOutput.Stop();
    // What arrived before the stop is still shown.
    ShowDebugOutput();
    AddOwnLine(L"the debugger output is no longer shown");
    ::CheckMenuItem(::GetMenu(m_hWnd), DbsView::kCmdDebugOutput, MF_BYCOMMAND | MF_UNCHECKED);
}

void CViewerWindow::ShowDebugOutput()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    const std::wstring strStamp = LineStamp(st);
    for (const CDebugText& text : m_debugOutput.Take())
    {
        std::wstring strLine = strStamp;
        strLine += L"  [debug output ";
        strLine += std::to_wstring(text.dwPid);
        strLine += L' ';
        strLine += text.strImage.empty() ? L"?" : text.strImage;
        strLine += L"] ";
        strLine += text.strText;
        AddLine(strLine);
    }
}

void CViewerWindow::AddOwnLine(const std::wstring& strText)
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    AddLine(LineStamp(st) + L"  [dbsview] " + strText);
}

void CViewerWindow::AddLine(const std::wstring& strLine)
{
    const LRESULT lIndex = ::SendMessageW(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strLine.c_str()));
    if (lIndex >= 0)
        ::SendMessageW(m_hList, LB_SETCURSEL, static_cast<WPARAM>(lIndex), 0);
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
        // As in the log: a line of the clipboard is one line of the list.
        strText += VisibleLine(Line(iLine));
    }
    if (!PutClipboardText(m_hWnd, strText))
        ShowError(L"The selected lines could not be copied: " + PlatformText(::GetLastError()));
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
        ShowError(PathErrorText(L"The lines could not be saved to", strPath, ::GetLastError()));
}

void CViewerWindow::ShowError(const std::wstring& strText) const
{
    // The window is what the user looks at while it runs, not where it was started from.
    ::MessageBoxW(m_hWnd, strText.c_str(), kTitle, MB_OK | MB_ICONERROR);
}
