#pragma once
// The firewall policy as exclctl shows it, taken from the library's read
// (ExclHostReadPolicy): the current profile mask, each profile's
// excluded-interfaces list and whether the local lists decide at all.

#include <windows.h>
#include <oleauto.h> // VARTYPE

#include <string>
#include <vector>

#include "exclhost.h"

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

//! Whether the local lists decide: the policy's modify state as read.
struct CModifyStateView
{
    HRESULT hr = E_FAIL;  // its read; a failure is said, never fatal
    long lState = EXCLHOST_MODIFY_STATE_OK;
};

struct CPolicyView
{
    HRESULT hr = E_FAIL;        // COM, the object or the mask; the lists have their own
    long lMask = 0;
    CProfileView profiles[EXCLHOST_PROFILE_COUNT]; // public, private, domain: the order the programs walk them
    CModifyStateView modifyState;
};

//! Reads everything through the library, changing nothing.
CPolicyView ReadPolicy();

//! The profile's word: "public", "private", "domain".
const wchar_t* ProfileWord(long lType);
