// A query server that misbehaves on request (EXCLHOST_FAKE_MODE): "0" exits
// 0 at once, as a second instance does; "1" exits 1, as one that could not
// serve; "serve-then-linger" serves one client (every name: firewall on, all
// lists read), and once it has gone stays until the event named by
// EXCLHOST_FAKE_LINGER is set (bounded), as a server slow to end. With
// EXCLHOST_FAKE_STARTS naming a file, each run first adds one byte to it, so
// that a test can count the starts; with EXCLHOST_FAKE_PID, a lingering run
// writes its process id there, so that the test can wait for its end.

#include <windows.h>

#include <cwchar>
#include <string>

#include "QueryPipeProtocol.h"

namespace
{
// Bounds that only keep a fake whose test failed from staying for ever.
constexpr DWORD kClientWaitMs = 30000;
constexpr DWORD kLingerMs = 30000;

std::wstring Variable(const wchar_t* pszName)
{
    wchar_t sz[MAX_PATH] = {};
    const DWORD cch = ::GetEnvironmentVariableW(pszName, sz, MAX_PATH);
    return cch > 0 && cch < MAX_PATH ? std::wstring(sz, cch) : std::wstring();
}

bool AppendToFile(const std::wstring& strPath, const char* psz, DWORD cb)
{
    const HANDLE hFile = ::CreateFileW(strPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD cbWritten = 0;
    const BOOL fWritten = ::WriteFile(hFile, psz, cb, &cbWritten, nullptr);
    ::CloseHandle(hFile);
    return fWritten && cbWritten == cb;
}

int ServeThenLinger()
{
    const HANDLE hPipe = ::CreateNamedPipeW(QueryPipe::kName, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096,
                                            kClientWaitMs, nullptr);
    if (hPipe == INVALID_HANDLE_VALUE)
        return 3;
    if (::ConnectNamedPipe(hPipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED)
    {
        FirewallPipeMessage msg = {};
        DWORD cb = 0;
        while (::ReadFile(hPipe, &msg, sizeof(msg), &cb, nullptr) && cb == sizeof(msg))
        {
            msg.hrResult = S_OK;
            msg.bFirewallOn = 1;
            if (!::WriteFile(hPipe, &msg, sizeof(msg), &cb, nullptr))
                break;
        }
    }
    ::CloseHandle(hPipe);
    const std::wstring strPidFile = Variable(L"EXCLHOST_FAKE_PID");
    if (!strPidFile.empty())
    {
        const std::string strPid = std::to_string(::GetCurrentProcessId());
        if (!AppendToFile(strPidFile, strPid.c_str(), static_cast<DWORD>(strPid.size())))
            return 2;
    }
    const HANDLE hLinger = ::OpenEventW(SYNCHRONIZE, FALSE, Variable(L"EXCLHOST_FAKE_LINGER").c_str());
    if (hLinger)
    {
        ::WaitForSingleObject(hLinger, kLingerMs);
        ::CloseHandle(hLinger);
    }
    return 0;
}
} // namespace

int wmain()
{
    const std::wstring strStarts = Variable(L"EXCLHOST_FAKE_STARTS");
    if (!strStarts.empty() && !AppendToFile(strStarts, "S", 1))
        return 2; // a start that cannot be counted must show in the test
    const std::wstring strMode = Variable(L"EXCLHOST_FAKE_MODE");
    if (strMode == L"serve-then-linger")
        return ServeThenLinger();
    return static_cast<int>(std::wcstol(strMode.c_str(), nullptr, 10));
}
