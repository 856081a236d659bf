// dbsview: the trace viewer. One window per session, of the class and with
// the list box that the trace sink looks for; it shows each line as it
// arrives, keeps the newest selected, and stays topmost until a traced
// program ends. A second start brings the running viewer forward and exits.

#include <windows.h>
#include <shellapi.h>

#include "DbsViewProtocol.h"
#include "UniqueHandle.h"
#include "ViewerOptions.h"
#include "ViewerWindow.h"

namespace
{
// A viewer that holds the instance mutex creates its window at once; this
// only bounds the wait for one that was started a moment before us.
constexpr DWORD kRunningWindowTimeoutMs = 10000;

//! Asks the running viewer to come forward. Posted to every window of the
//! class, since any program may have one: a window that does not know the
//! message ignores it, and a post never waits for the window's thread.
void BringRunningViewerForward()
{
    const UINT uBringForward = ::RegisterWindowMessageW(DbsView::kBringForwardMessage);
    if (!uBringForward)
        return;
    const ULONGLONG ullEnd = ::GetTickCount64() + kRunningWindowTimeoutMs;
    for (;;)
    {
        bool fFound = false;
        for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, DbsView::kWindowClass, nullptr); hWnd;
             hWnd = ::FindWindowExW(nullptr, hWnd, DbsView::kWindowClass, nullptr))
        {
            fFound = true;
            DWORD dwPid = 0;
            ::GetWindowThreadProcessId(hWnd, &dwPid);
            // This start came from the user; the running one may take the
            // foreground in its place. Refused harmlessly when we may not.
            ::AllowSetForegroundWindow(dwPid);
            ::PostMessageW(hWnd, uBringForward, 0, 0);
        }
        if (fFound || ::GetTickCount64() >= ullEnd)
            return;
        ::Sleep(50);
    }
}

void ShowError(LPCWSTR pszText)
{
    ::MessageBoxW(nullptr, pszText, L"Trace viewer", MB_OK | MB_ICONERROR);
}
} // namespace

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPWSTR /*lpCmdLine*/, int nShowCmd)
{
    SViewerOptions options;
    {
        int argc = 0;
        LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
        if (!argv)
            return 1;
        std::wstring strError;
        const bool fParsed = ParseViewerOptions(argc, argv, &options, &strError);
        ::LocalFree(argv);
        if (!fParsed)
        {
            ShowError((strError + L"\n" + kViewerUsage).c_str());
            return 2;
        }
    }

    // The mutex, not the window, decides: two starts at the same moment both
    // find no window yet, but only one of them creates the mutex owned.
    CUniqueHandle hInstanceMutex(::CreateMutexW(nullptr, TRUE, DbsView::kInstanceMutex));
    if (!hInstanceMutex)
        return 1;
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        // Not ours yet. Free or abandoned: no viewer runs, this one is it.
        const DWORD dwWait = ::WaitForSingleObject(hInstanceMutex.Get(), 0);
        if (dwWait == WAIT_TIMEOUT)
        {
            BringRunningViewerForward();
            return 0;
        }
        if (dwWait == WAIT_FAILED)
            return 1;
    }

    int iExit = 1;
    {
        CViewerWindow viewer(options);
        if (!viewer.Create(nShowCmd))
        {
            const DWORD dwError = ::GetLastError();
            wchar_t szText[128];
            _snwprintf_s(szText, _countof(szText), _TRUNCATE, L"The viewer could not start (error %lu).", dwError);
            // The log named on the command line is the likely cause.
            ShowError(szText);
        }
        else
        {
            MSG msg;
            BOOL fGot;
            while ((fGot = ::GetMessageW(&msg, nullptr, 0, 0)) != 0 && fGot != -1)
            {
                if (viewer.TranslateKeys(&msg))
                    continue;
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            iExit = fGot == -1 ? 1 : static_cast<int>(msg.wParam);
        }
    }
    ::ReleaseMutex(hInstanceMutex.Get());
    return iExit;
}
