#include "Platform.h"

#include "UniqueHandle.h"

bool IsWine()
{
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

bool IsElevated()
{
    HANDLE hTokenRaw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hTokenRaw))
        return false;
    CUniqueHandle hToken(hTokenRaw);
    TOKEN_ELEVATION elevation{};
    DWORD cb = 0;
    return ::GetTokenInformation(hToken.Get(), TokenElevation, &elevation, sizeof(elevation), &cb) &&
           elevation.TokenIsElevated != 0;
}
