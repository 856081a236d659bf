// A query server that never serves: exits with EXCLHOST_FAKE_MODE's number
// ("0": as a second instance does, "1": as one that could not serve). With
// EXCLHOST_FAKE_STARTS naming a file, each run first adds one byte to it, so
// that a test can count the starts.

#include <windows.h>

#include <cwchar>

int wmain()
{
    wchar_t szStarts[MAX_PATH] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"EXCLHOST_FAKE_STARTS", szStarts, MAX_PATH);
    if (cch > 0 && cch < MAX_PATH)
    {
        const HANDLE hFile = ::CreateFileW(szStarts, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return 2; // a start that cannot be counted must show in the test
        DWORD cbWritten = 0;
        const BOOL fWritten = ::WriteFile(hFile, "S", 1, &cbWritten, nullptr);
        ::CloseHandle(hFile);
        if (!fWritten)
            return 2;
    }
    wchar_t szMode[16] = {};
    ::GetEnvironmentVariableW(L"EXCLHOST_FAKE_MODE", szMode, 16);
    return static_cast<int>(std::wcstol(szMode, nullptr, 10));
}
