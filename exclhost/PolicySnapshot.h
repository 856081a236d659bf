#pragma once
// The firewall policy as read, in the library's own terms, before it is
// handed to a host as one EXCLHOST_POLICY block.

#include <windows.h>

#include <string>
#include <vector>

#include "ProfileTypes.h"
#include "exclhost.h"

namespace ExclHostImpl
{
struct CEntrySnapshot
{
    WORD wVarType = 0;     // the element's VARTYPE
    std::wstring strName;  // when wVarType is VT_BSTR
};

struct CListSnapshot
{
    long lProfileType = 0;
    HRESULT hrList = E_FAIL;
    std::vector<CEntrySnapshot> entries; // empty when hrList failed
};

struct CPolicySnapshot
{
    long lCurrentProfileTypes = 0;
    CListSnapshot lists[EXCLHOST_PROFILE_COUNT]; // in the profile table's walk
    HRESULT hrModifyState = E_FAIL;              // its failure spoils nothing else of the read
    long lModifyState = 0;
};

static_assert(kProfileCount == EXCLHOST_PROFILE_COUNT, "a snapshot's lists are the profile table's, in its order");
} // namespace ExclHostImpl
