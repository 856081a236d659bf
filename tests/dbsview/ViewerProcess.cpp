#include "ViewerProcess.h"

#include <gtest/gtest.h>

#include "DbsViewPaths.h"
#include "Scratch.h"
#include "UniqueHandle.h"

size_t CountViewerWindows()
{
    size_t c = 0;
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, DbsView::kWindowClass, nullptr); hWnd;
         hWnd = ::FindWindowExW(nullptr, hWnd, DbsView::kWindowClass, nullptr))
        ++c;
    return c;
}

HWND ViewerWindowOf(DWORD dwPid)
{
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, DbsView::kWindowClass, nullptr); hWnd;
         hWnd = ::FindWindowExW(nullptr, hWnd, DbsView::kWindowClass, nullptr))
    {
        DWORD dwOwner = 0;
        ::GetWindowThreadProcessId(hWnd, &dwOwner);
        if (dwOwner == dwPid)
            return hWnd;
    }
    return nullptr;
}

bool CViewerProcess::Start(const std::wstring& strArguments)
{
    std::wstring strCommandLine = L"dbsview.exe";
    if (!strArguments.empty())
        strCommandLine += L" " + strArguments;
    return m_child.Start(kDbsviewPath, strCommandLine);
}

bool CViewerProcess::AwaitWindow()
{
    const ULONGLONG ullEnd = ::GetTickCount64() + kViewerTimeoutMs;
    while (::GetTickCount64() < ullEnd)
    {
        m_hWnd = ViewerWindowOf(m_child.Id());
        if (m_hWnd && ::GetDlgItem(m_hWnd, DbsView::kListId))
            return true;
        if (::WaitForSingleObject(m_child.Handle(), 20) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

void CViewerProcess::Close()
{
    if (!m_child.Handle())
        return;
    // Kill ends it by its handle if WM_CLOSE did not, or at once when it has
    // no window to close (a start that stopped at a message).
    HWND hWnd = ViewerWindowOf(m_child.Id());
    if (hWnd && ::PostMessageW(hWnd, WM_CLOSE, 0, 0))
        m_child.Wait(kViewerTimeoutMs);
    m_child.Kill();
    m_hWnd = nullptr;
}

LRESULT CViewerProcess::Send(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR dwResult = static_cast<DWORD_PTR>(LB_ERR);
    if (!::SendMessageTimeoutW(List(), uMsg, wParam, lParam, SMTO_ABORTIFHUNG, kViewerTimeoutMs, &dwResult))
    {
        ADD_FAILURE() << "the viewer did not answer message " << uMsg << ", error " << ::GetLastError();
        return LB_ERR;
    }
    return static_cast<LRESULT>(dwResult);
}

std::vector<std::wstring> CViewerProcess::Lines() const
{
    std::vector<std::wstring> lines;
    const LRESULT cLines = Send(LB_GETCOUNT);
    for (LRESULT i = 0; i < cLines; ++i)
    {
        const LRESULT cch = Send(LB_GETTEXTLEN, static_cast<WPARAM>(i));
        if (cch < 0)
            break;
        std::wstring strLine(static_cast<size_t>(cch) + 1, L'\0');
        const LRESULT cchGot = Send(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&strLine[0]));
        strLine.resize(cchGot < 0 ? 0 : static_cast<size_t>(cchGot));
        lines.push_back(strLine);
    }
    return lines;
}

DWORD RunCapturedViewer(const std::wstring& strArguments, const std::wstring& strOutputPath,
                        std::string* pstrOutput)
{
    pstrOutput->clear();
    PROCESS_INFORMATION pi = {};
    {
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        const CUniqueFileHandle hOutput(::CreateFileW(strOutputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!hOutput)
            return kNoExit;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hOutput.Get();
        si.hStdError = hOutput.Get();
        if (!CreateChild(kDbsviewPath, L"dbsview.exe " + strArguments, std::wstring(), 0, TRUE, &si, &pi))
            return kNoExit;
    }
    const CUniqueHandle hProcess(pi.hProcess);
    const CUniqueHandle hThread(pi.hThread);
    DWORD dwExit = kNoExit;
    if (::WaitForSingleObject(hProcess.Get(), kViewerTimeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(hProcess.Get(), &dwExit);
    else
    {
        ::TerminateProcess(hProcess.Get(), kNoExit);
        ::WaitForSingleObject(hProcess.Get(), kViewerTimeoutMs);
    }
    ReadBytes(strOutputPath, pstrOutput);
    return dwExit;
}

bool CConsolelessViewer::Start(const std::wstring& strArguments)
{
    // Never runs: a process without a console to stand as the start's parent.
    CChildProcess parent;
    if (!parent.Start(kDbsviewPath, L"dbsview.exe --help", std::wstring(), CREATE_SUSPENDED | DETACHED_PROCESS))
        return false;
    SIZE_T cbList = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &cbList); // sizes the list only
    std::vector<BYTE> list(cbList);
    auto* pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    if (!::InitializeProcThreadAttributeList(pList, 1, 0, &cbList))
        return false;
    HANDLE hParent = parent.Handle();
    bool fStarted = false;
    if (::UpdateProcThreadAttribute(pList, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &hParent, sizeof(hParent),
                                    nullptr, nullptr))
    {
        STARTUPINFOEXW si = {};
        si.StartupInfo.cb = sizeof(si);
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES; // and every one of them null
        si.lpAttributeList = pList;
        PROCESS_INFORMATION pi = {};
        fStarted = CreateChild(kDbsviewPath, L"dbsview.exe " + strArguments, std::wstring(),
                               EXTENDED_STARTUPINFO_PRESENT, FALSE, &si.StartupInfo, &pi);
        if (fStarted)
        {
            m_hProcess.Reset(pi.hProcess);
            const CUniqueHandle hThread(pi.hThread);
            m_dwId = pi.dwProcessId;
        }
    }
    ::DeleteProcThreadAttributeList(pList);
    return fStarted;
}

HWND CConsolelessViewer::AwaitMessageBox() const
{
    struct CSearch
    {
        DWORD dwPid;
        HWND hBox;
    } search{m_dwId, nullptr};
    AwaitCondition([&] {
        ::EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                auto* pSearch = reinterpret_cast<CSearch*>(lParam);
                DWORD dwOwner = 0;
                wchar_t szClass[16] = {};
                ::GetWindowThreadProcessId(hWnd, &dwOwner);
                if (dwOwner == pSearch->dwPid && ::GetClassNameW(hWnd, szClass, 16) &&
                    wcscmp(szClass, L"#32770") == 0 && ::IsWindowVisible(hWnd))
                {
                    pSearch->hBox = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.hBox != nullptr || ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_OBJECT_0;
    });
    return search.hBox;
}

DWORD CConsolelessViewer::Wait(DWORD dwTimeoutMs) const
{
    DWORD dwExit = kNoExit;
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), dwTimeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(m_hProcess.Get(), &dwExit);
    return dwExit;
}

CConsolelessViewer::~CConsolelessViewer()
{
    // Its box waits for a person: the process is ended instead.
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT)
    {
        ::TerminateProcess(m_hProcess.Get(), kNoExit);
        ::WaitForSingleObject(m_hProcess.Get(), kViewerTimeoutMs);
    }
}
