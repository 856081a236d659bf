// A child for the fault injector's own tests: makes one call of each kind the
// injector is used on, and says in its exit status what it saw.
//
//   argv[0]  a file that exists from the start until right after CoInitializeEx
//
// Exit status: bit 0 CoInitializeEx failed with E_FAIL, bit 1 CreateNamedPipeW
// gave INVALID_HANDLE_VALUE, bit 2 the exception thrown here was not caught here.

#include <windows.h>
#include <objbase.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 1)
        return 64;
    int iStatus = 0;
    const HANDLE hMarker = ::CreateFileW(argv[0], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hMarker == INVALID_HANDLE_VALUE)
        return 65;
    ::CloseHandle(hMarker);

    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ::DeleteFileW(argv[0]);
    if (hr == E_FAIL)
        iStatus |= 1;
    else if (SUCCEEDED(hr))
        ::CoUninitialize();

    // A name of this process's own, so that no other run can hold it.
    wchar_t szPipe[64];
    wsprintfW(szPipe, L"\\\\.\\pipe\\faulttarget-%lu", ::GetCurrentProcessId());
    const HANDLE hPipe = ::CreateNamedPipeW(szPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr);
    if (hPipe == INVALID_HANDLE_VALUE)
        iStatus |= 2;
    else
        ::CloseHandle(hPipe);

    // An exception that this program handles itself: a debugger that swallowed
    // it would end the program in std::terminate instead.
    iStatus |= 4;
    try
    {
        throw 1;
    }
    catch (int)
    {
        iStatus &= ~4;
    }
    return iStatus;
}
