// A query server that never serves: exits with EXCLHOST_FAKE_MODE's number
// ("0": as a second instance does, "1": as one that could not serve).

#include <windows.h>

#include <cwchar>

int wmain()
{
    wchar_t szMode[16] = {};
    ::GetEnvironmentVariableW(L"EXCLHOST_FAKE_MODE", szMode, 16);
    return static_cast<int>(std::wcstol(szMode, nullptr, 10));
}
