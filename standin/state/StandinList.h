#pragma once
// The stand-in's model of an excluded-interfaces list: what the state file
// keeps, the policy object hands out and is given, the tool sets and the
// tests compare. Its VARIANT forms are in ListVariant.h, its text in
// StandinRender.h.

#include <windows.h>
#include <oleauto.h> // VARTYPE and VT_*: not in <windows.h> with WIN32_LEAN_AND_MEAN

#include <string>
#include <vector>

namespace Standin
{
//! One list element. The state file keeps strings (VT_BSTR, strValue) and,
//! for tests, VT_I4 (lValue), which the real firewall never hands out. A list
//! read back from a VARIANT may hold elements of any other type too; of
//! those only vt is kept.
struct CEntry
{
    VARTYPE vt = VT_BSTR;
    std::wstring strValue; // any UTF-16, embedded NULs and line feeds included
    LONG lValue = 0;
};

//! fEmpty: the list is delivered as VT_EMPTY. Otherwise a one-dimensional
//! VT_ARRAY | VT_VARIANT with this lower bound (possibly with no elements).
struct CList
{
    bool fEmpty = true;
    LONG lLowerBound = 0;
    std::vector<CEntry> entries;
};

CEntry StringEntry(std::wstring str);
CEntry I4Entry(LONG lValue);

//! A list of strings, delivered as an array with this lower bound.
CList Names(const std::vector<std::wstring>& names, LONG lLowerBound = 0);
} // namespace Standin
