// dbsview: the trace viewer. One window per session, of the class and with
// the list box that the trace sink looks for; it shows each line as it
// arrives, keeps the newest selected, and stays topmost until a traced
// program ends. A second start brings the running viewer forward and exits.

#include <windows.h>
#include <shellapi.h>

#include "DbsViewProtocol.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "ViewerMessages.h"
#include "ViewerOptions.h"
#include "ViewerWindow.h"

namespace
{
// A viewer that holds the instance mutex creates its window at once; this
// bounds the wait for one that was started a moment before us.
constexpr DWORD kRunningViewerTimeoutMs = 10000;
// How long one window may take to answer; ours answer at once.
constexpr UINT kAnswerTimeoutMs = 1000;
constexpr DWORD kRetryMs = 50;

enum class EInstance
{
    Ours,     // this start holds the instance: it is the viewer
    Answered, // the running viewer came forward
    NoViewer, // the instance is held, but no viewer answered in time
    Failed,
};

//! Asks every window of the class to come forward, each within a bound; true
//! when one of them is a viewer of ours and answered so.
bool AskRunningViewerForward(UINT uBringForward)
{
    bool fAnswered = false;
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, DbsView::kWindowClass, nullptr); hWnd;
         hWnd = ::FindWindowExW(nullptr, hWnd, DbsView::kWindowClass, nullptr))
    {
        DWORD dwPid = 0;
        ::GetWindowThreadProcessId(hWnd, &dwPid);
        // This start came from the user; the running one may take the
        // foreground in its place. Refused harmlessly when we may not.
        ::AllowSetForegroundWindow(dwPid);
        DWORD_PTR dwAnswer = 0;
        if (::SendMessageTimeoutW(hWnd, uBringForward, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &dwAnswer) &&
            static_cast<LRESULT>(dwAnswer) == DbsView::kBringForwardAnswer)
            fAnswered = true;
    }
    return fAnswered;
}

//! Takes the instance or finds the viewer that has it. The mutex, not the
//! window, decides: two starts at the same moment both find no window yet,
//! but only one of them owns the mutex. A holder that gives up (its start
//! failed) leaves the instance to whoever waits here.
EInstance ClaimInstance(HANDLE hMutex)
{
    const UINT uBringForward = ::RegisterWindowMessageW(DbsView::kBringForwardMessage);
    if (!uBringForward)
        return EInstance::Failed;
    const ULONGLONG ullEnd = ::GetTickCount64() + kRunningViewerTimeoutMs;
    for (;;)
    {
        switch (::WaitForSingleObject(hMutex, 0))
        {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED: // its holder ended without a word: no viewer runs
            return EInstance::Ours;
        case WAIT_TIMEOUT:
            break;
        default:
            return EInstance::Failed;
        }
        if (AskRunningViewerForward(uBringForward))
            return EInstance::Answered;
        if (::GetTickCount64() >= ullEnd)
            return EInstance::NoViewer;
        ::Sleep(kRetryMs);
    }
}

//! Releases the instance when the viewer is done with it.
class CInstanceOwnership
{
public:
    explicit CInstanceOwnership(HANDLE hMutex) : m_hMutex(hMutex) {}
    ~CInstanceOwnership() { Release(); }
    CInstanceOwnership(const CInstanceOwnership&) = delete;
    CInstanceOwnership& operator=(const CInstanceOwnership&) = delete;
    void Release()
    {
        if (m_hMutex)
            ::ReleaseMutex(m_hMutex); // owned by this thread since the claim: cannot fail
        m_hMutex = nullptr;
    }

private:
    HANDLE m_hMutex;
};

int RunMessageLoop(const CViewerWindow& viewer)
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
    return fGot == -1 ? static_cast<int>(DbsView::kExitFailed) : static_cast<int>(msg.wParam);
}
} // namespace

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPWSTR /*lpCmdLine*/, int nShowCmd)
{
    CViewerOptions options;
    {
        int argc = 0;
        const CUniqueLocalT<LPWSTR*> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc));
        if (!argv.Get())
        {
            ShowViewerText(EViewerText::Error, L"dbsview: the command line cannot be read: " +
                                                   PlatformText(::GetLastError()));
            return DbsView::kExitFailed;
        }
        std::wstring strError;
        if (!ParseViewerOptions(argc, argv.Get(), &options, &strError))
        {
            ShowViewerText(EViewerText::Error, L"dbsview: " + strError + L"\r\n" + kViewerUsage);
            return DbsView::kExitUsage;
        }
    }
    if (options.fHelp)
    {
        ShowViewerText(EViewerText::Usage, kViewerUsage);
        return DbsView::kExitOk;
    }

    const CUniqueHandle hInstanceMutex(::CreateMutexW(nullptr, FALSE, DbsView::kInstanceMutex));
    if (!hInstanceMutex)
    {
        ShowViewerText(EViewerText::Error, L"dbsview: the instance mutex cannot be created: " +
                                               PlatformText(::GetLastError()));
        return DbsView::kExitFailed;
    }
    switch (ClaimInstance(hInstanceMutex.Get()))
    {
    case EInstance::Ours:
        break;
    case EInstance::Answered:
        if (options.AsksForMoreThanAWindow())
        {
            std::wstring strText = L"dbsview: a trace viewer already runs in this session and was brought forward; "
                                   L"it keeps its own log and options";
            if (!options.strLogPath.empty())
                strText += L", and \"" + options.strLogPath + L"\" is not written";
            ShowViewerText(EViewerText::Notice, strText + L".");
        }
        return DbsView::kExitOk;
    case EInstance::NoViewer:
        ShowViewerText(EViewerText::Error, L"dbsview: another start holds this session's trace viewer, but no "
                                           L"viewer answered within " +
                                               std::to_wstring(kRunningViewerTimeoutMs / 1000) + L" s.");
        return DbsView::kExitNoViewer;
    case EInstance::Failed:
        ShowViewerText(EViewerText::Error, L"dbsview: the instance mutex cannot be waited for: " +
                                               PlatformText(::GetLastError()));
        return DbsView::kExitFailed;
    }

    CInstanceOwnership ownership(hInstanceMutex.Get());
    CViewerWindow viewer(options);
    if (!viewer.Create(nShowCmd))
    {
        // Another start may take the instance while this one says why it failed.
        ownership.Release();
        ShowViewerText(EViewerText::Error, L"dbsview: " + viewer.StartError());
        return DbsView::kExitFailed;
    }
    return RunMessageLoop(viewer);
}
