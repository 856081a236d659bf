#pragma once
// What a set changed in each current profile, from the lists read before and
// after its run: the same reads, the same rule for a name being listed.

#include <windows.h>

#include <string>

#include "PolicySnapshot.h"
#include "exclhost.h"

namespace ExclHostImpl
{
struct CSetReport
{
    HRESULT hrReport = E_FAIL;
    long lCurrentProfileTypes = 0;
    HRESULT hrModifyState = E_FAIL;
    long lModifyState = 0;
    EXCLHOST_PROFILE_CHANGE profiles[EXCLHOST_PROFILE_COUNT] = {};
};

namespace SetReport
{
//! A report that is none: every profile EXCLHOST_CHANGE_UNKNOWN, hrReport hrWhy.
void MarkUnknown(HRESULT hrWhy, CSetReport* pReport);

//! The report of a run that ended, from the read before (hrBefore its
//! result) and the one after (hrAfter its result). A failed read before is no
//! report; a failed read after leaves every current profile not read.
//! pAfter null: a what-if, which says what would change.
HRESULT Compare(const std::wstring& strName, bool fFirewallOn, HRESULT hrBefore, const CPolicySnapshot& before,
                HRESULT hrAfter, const CPolicySnapshot* pAfter, CSetReport* pReport);
} // namespace SetReport
} // namespace ExclHostImpl
