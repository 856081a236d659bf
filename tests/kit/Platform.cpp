#include "Platform.h"

#include "UniqueHandle.h"

bool IsWine()
{
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

bool IsElevated()
{
    CUniqueHandle hToken;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hToken.Put()))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD cb = 0;
    return ::GetTokenInformation(hToken.Get(), TokenElevation, &elevation, sizeof(elevation), &cb) &&
           elevation.TokenIsElevated != 0;
}
