#pragma once
// What "exclctl show" prints, read straight from the firewall policy object:
// the current profile mask and each profile's excluded-interfaces list.

#include <windows.h>
#include <oleauto.h> // VARTYPE

#include <string>
#include <vector>

struct CEntryView
{
    VARTYPE vt = VT_BSTR;   // a name when VT_BSTR; any other type is shown as its type
    std::wstring strName;   // when a name

    bool IsName() const { return vt == VT_BSTR; }
};

struct CProfileView
{
    long lType = 0;
    const wchar_t* pszName = L"";
    HRESULT hrList = E_FAIL;  // the list's read, or DISP_E_TYPEMISMATCH for a bad shape
    std::vector<CEntryView> entries;
};

struct CPolicyView
{
    HRESULT hr = E_FAIL;        // COM, the object or the mask; the lists have their own
    long lMask = 0;
    CProfileView profiles[3];   // domain, private, public
};

//! Reads everything, changing nothing.
CPolicyView ReadPolicy();

//! Indexes into CPolicyView::profiles in the order they are shown (public,
//! private, domain), the order the programs walk them.
constexpr int kShowOrder[3] = {2, 1, 0};
