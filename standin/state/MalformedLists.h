#pragma once
// Values that no list is: VARIANTs of shapes that the firewall never hands
// out and the stand-in never takes, each with its text as RenderVariant
// shows it. One table for every test of code that must not take them for a
// list (CFirewall reading them, the stand-in refusing them, the reader).

#include <windows.h>
#include <oleauto.h>

namespace Standin
{
struct CMalformedList
{
    const char* pszWhat;
    //! A new value in *pvar (uninitialised before), owned by the caller.
    HRESULT (*pfnMake)(VARIANT* pvar);
    const wchar_t* pszRendered;
};

extern const CMalformedList kMalformedLists[9];
} // namespace Standin
