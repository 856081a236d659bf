// hostquery: asks a running query server, as the host does, whether the
// firewall is on for each named connection, over one connection.
//
//   hostquery <connection name>...

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "QueryPipeProtocol.h"
#include "UniqueHandle.h"

namespace
{
// The server may still be starting: wait for its pipe to appear.
HANDLE OpenQueryPipe()
{
    for (int i = 0; i < 200; ++i)
    {
        // Read and write-data: what the pipe grants an ordinary account.
        HANDLE hPipe = ::CreateFileW(QueryPipe::kName, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (hPipe != INVALID_HANDLE_VALUE)
            return hPipe;
        if (::GetLastError() == ERROR_PIPE_BUSY)
            ::WaitNamedPipeW(QueryPipe::kName, NMPWAIT_USE_DEFAULT_WAIT);
        else
            ::Sleep(50);
    }
    return INVALID_HANDLE_VALUE;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        fwprintf(stderr, L"usage: hostquery <connection name>...\n");
        return 2;
    }
    CUniqueFileHandle hPipe(OpenQueryPipe());
    if (!hPipe)
    {
        fwprintf(stderr, L"hostquery: no query server (error %lu)\n", ::GetLastError());
        return 1;
    }
    for (int i = 1; i < argc; ++i)
    {
        FirewallPipeMessage msg = {};
        wcsncpy(msg.szConnection, argv[i], kConnectionChars);
        DWORD cb = 0;
        if (!::WriteFile(hPipe.Get(), &msg, sizeof(msg), &cb, nullptr) ||
            !::ReadFile(hPipe.Get(), &msg, sizeof(msg), &cb, nullptr) || cb != sizeof(msg))
        {
            fwprintf(stderr, L"hostquery: the exchange failed (error %lu)\n", ::GetLastError());
            return 1;
        }
        wprintf(L"  %ls: firewall %ls (hrResult 0x%08lX)\n", argv[i], msg.bFirewallOn ? L"on" : L"off",
                static_cast<unsigned long>(msg.hrResult));
    }
    return 0;
}
