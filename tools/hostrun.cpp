// hostrun: starts a program the way the host does, with one token as its whole
// command line (so the program sees argc 1), waits for it and passes on its
// exit status. For the demo and for trying the programs by hand.
//
//   hostrun <program.exe> <token>

#include <windows.h>

#include <stdio.h>

#include <string>

#include "UniqueHandle.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        fwprintf(stderr, L"usage: hostrun <program.exe> <token>\n");
        return 2;
    }
    std::wstring strCommandLine = argv[2];
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(argv[1], &strCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
    {
        fwprintf(stderr, L"hostrun: cannot start %ls (error %lu)\n", argv[1], ::GetLastError());
        return 2;
    }
    CUniqueHandle hProcess(pi.hProcess);
    CUniqueHandle hThread(pi.hThread);
    DWORD dwExit = 2;
    if (::WaitForSingleObject(hProcess.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(hProcess.Get(), &dwExit))
    {
        fwprintf(stderr, L"hostrun: lost track of %ls (error %lu)\n", argv[1], ::GetLastError());
        return 2;
    }
    wprintf(L"%ls %ls: exit status %lu\n", argv[1], argv[2], dwExit);
    return static_cast<int>(dwExit);
}
