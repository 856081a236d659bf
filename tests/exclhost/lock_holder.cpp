// What another process does to the machine's locks, in a process a test may
// end:
//   squat-mutex <name> <event>  makes the mutex <name> first, with a DACL of
//                               its own, holds it, signals <event>, and waits
//                               to be ended (as an account that may not set
//                               can, where the name is in "Global\");
//   hold-mutex <name> <event>   the same with a DACL that lets everyone wait
//                               for it, so that others wait behind it;
//   squat-event <name> <event>  makes an event of that name instead, so that
//                               no mutex can be made or opened there;
//   abandon-turn <event>        takes the query turn as a session takes it,
//                               signals <event> and ends holding it;
//   keep-turn <event>           opens the query turn as a session does,
//                               signals <event> and waits to be ended,
//                               holding it open but not taken;
//   start-and-die <program> <folder> <pid file>
//                               takes the set lock of <folder>, starts
//                               <program> as a set starts exclset, and ends
//                               itself while <program> is still suspended,
//                               its process id written to <pid file>.

#include <windows.h>
#include <sddl.h>

#include <cwchar>
#include <string>

#include "ProgramStart.h"
#include "QueryStartLock.h"
#include "SetLock.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
constexpr int kHolderFailed = 2;
//! The exit status of a holder that ended itself as planned.
constexpr UINT kEndedAsPlanned = 77;

std::wstring g_strPidFile;

bool Signal(const wchar_t* pszEvent)
{
    const CUniqueHandle hEvent(::OpenEventW(EVENT_MODIFY_STATE, FALSE, pszEvent));
    return hEvent && ::SetEvent(hEvent.Get());
}

void DieSuspended(DWORD dwProcessId)
{
    const CUniqueFileHandle hFile(::CreateFileW(g_strPidFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string strPid = std::to_string(dwProcessId);
    DWORD cbWritten = 0;
    if (hFile)
        ::WriteFile(hFile.Get(), strPid.data(), static_cast<DWORD>(strPid.size()), &cbWritten, nullptr);
    // Nothing after this point runs: as a crash or a kill would leave it.
    ::TerminateProcess(::GetCurrentProcess(), kEndedAsPlanned);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool fSquat = argc == 4 && std::wcscmp(argv[1], L"squat-mutex") == 0;
    if (fSquat || (argc == 4 && std::wcscmp(argv[1], L"hold-mutex") == 0))
    {
        // Its own DACL: nobody but its maker may do anything with it; or
        // everyone may wait for it.
        CUniqueLocalSecurityDescriptor descriptor;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(fSquat ? L"D:P" : L"D:(A;;GA;;;WD)",
                                                                    SDDL_REVISION_1, descriptor.Put(), nullptr))
            return kHolderFailed;
        SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
        const CUniqueHandle hMutex(::CreateMutexW(&sa, TRUE, argv[2]));
        if (!hMutex || ::GetLastError() == ERROR_ALREADY_EXISTS || !Signal(argv[3]))
            return kHolderFailed;
        ::Sleep(INFINITE);
    }
    if (argc == 4 && std::wcscmp(argv[1], L"squat-event") == 0)
    {
        const CUniqueHandle hEvent(::CreateEventW(nullptr, TRUE, FALSE, argv[2]));
        if (!hEvent || !Signal(argv[3]))
            return kHolderFailed;
        ::Sleep(INFINITE);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"abandon-turn") == 0)
    {
        CQueryStartLock turn;
        if (turn.Acquire(10000) != S_OK || !Signal(argv[2]))
            return kHolderFailed;
        ::TerminateProcess(::GetCurrentProcess(), kEndedAsPlanned);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"keep-turn") == 0)
    {
        CQueryStartLock turn;
        if (turn.Acquire(10000) != S_OK)
            return kHolderFailed;
        turn.Release();
        if (!Signal(argv[2]))
            return kHolderFailed;
        ::Sleep(INFINITE);
    }
    if (argc == 5 && std::wcscmp(argv[1], L"start-and-die") == 0)
    {
        g_strPidFile = argv[4];
        CSetLock lock;
        DWORD dwWin32Error = 0;
        if (FAILED(lock.Acquire(argv[3], 10000, &dwWin32Error)))
            return kHolderFailed;
        SetSuspendedHook(DieSuspended);
        CUniqueHandle hProcess;
        StartProgramHolding(argv[2], L"0", argv[3], lock.Handle(), &hProcess, &dwWin32Error);
        // Reached only when the start failed before the hook.
        return kHolderFailed;
    }
    return kHolderFailed;
}
