#include "Platform.h"

#include <string>

#include "UniqueHandle.h"

bool IsWine()
{
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

bool IsHeapChecked()
{
    wchar_t szDebug[512] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"WINEDEBUG", szDebug, ARRAYSIZE(szDebug));
    if (cch == 0 || cch >= ARRAYSIZE(szDebug))
        return false;
    const std::wstring strDebug(szDebug, cch);
    return IsWine() && strDebug.find(L"+heap") != std::wstring::npos;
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
