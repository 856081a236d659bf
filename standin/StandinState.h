#pragma once
// The firewall policy stand-in's persistent state: the current-profile mask,
// one excluded-interfaces list per profile, faults to inject, and the log of
// calls made on policy objects. Shared by the stand-in DLL, its command-line
// tool and the tests, so that all three read and write the same file.
//
// Never shipped with the programs: it exists because Wine's own policy object
// implements none of this.

#include <windows.h>
#include <oleauto.h> // VARTYPE and VT_*: not in <windows.h> with WIN32_LEAN_AND_MEAN

#include <string>
#include <vector>

namespace Standin
{
//! Environment variable that names the state file (a Windows path). The log
//! lives beside it, in the same path with ".log" appended.
constexpr wchar_t kStateVariable[] = L"EXCLFW_STANDIN_STATE";

//! Profiles by their bit, in the order the state and the tool show them.
constexpr long kProfiles[3] = {1 /* domain */, 2 /* private */, 4 /* public */};

//! One list element: a string (VT_BSTR) or, for tests, some other type that
//! the real firewall never hands out (VT_I4 with lValue).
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

enum class ECall
{
    Create,    // class factory CreateInstance
    Mask,      // get_CurrentProfileTypes
    Get,       // get_ExcludedInterfaces
    Put,       // put_ExcludedInterfaces
};

//! A fault: matching calls (lProfile 0 = any profile) first pass cSkip times,
//! then fail with hr cTimes times (0 = for ever).
struct CFault
{
    ECall call = ECall::Get;
    long lProfile = 0;
    HRESULT hr = E_FAIL;
    unsigned cSkip = 0;
    unsigned cTimes = 0;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): '__i0' is the compiler's own copy loop for lists[]
struct CState
{
    long lMask = 0;
    CList lists[3]; // indexed as kProfiles: domain, private, public
    std::vector<CFault> faults;

    CList& ListOf(long lProfile);             // lProfile one of kProfiles
    const CList& ListOf(long lProfile) const;
};

//! A list of strings, delivered as an array with this lower bound.
CList Names(const std::vector<std::wstring>& names, LONG lLowerBound = 0);

//! A missing file reads as the reset state (mask 0, every list VT_EMPTY, no faults).
HRESULT Load(const std::wstring& strPath, CState* pState);
HRESULT Save(const std::wstring& strPath, const CState& state);
//! Reset state and an empty log.
HRESULT Reset(const std::wstring& strPath);

//! The log, one line per call, oldest first (see the README of standin/).
HRESULT ReadLog(const std::wstring& strPath, std::vector<std::wstring>* pLines);
HRESULT ClearLog(const std::wstring& strPath);

//! Renders a list the way the log and the tool show it, e.g.
//! [lb=0 "A" "B\n" i4:7] or empty for VT_EMPTY.
std::wstring Render(const CList& list);
} // namespace Standin
