#include "Escaping.h"

#include <cwchar>

#include "exclhost.h"

std::wstring HexCode(HRESULT hr)
{
    wchar_t sz[16] = {};
    _snwprintf(sz, 15, L"0x%08lX", static_cast<unsigned long>(hr));
    return sz;
}

std::wstring ErrorText(HRESULT hr)
{
    wchar_t sz[512] = {};
    if (ExclHostFormatError(hr, sz, ARRAYSIZE(sz)) != S_OK)
        return std::wstring();
    return sz;
}
