#pragma once
// What a set changed in each current profile, from the lists read before and
// after its run: the same reads, the same rule for a name being listed.

#include <windows.h>

#include <string>

#include "PolicySnapshot.h"
#include "ProfileTypes.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace SetReport
{
//! The report of a run that ended, from a read before that succeeded and the
//! one after (hrAfter its result): a failed read after leaves every current
//! profile not read. pAfter null: a what-if, which says what would change.
//! Profiles outside lWithin (a run that may touch only those) stay
//! EXCLHOST_CHANGE_UNKNOWN: the run was not to touch them. Writes the
//! report's fields of *pReport; S_OK, or the comparison's own failure, and
//! *pReport is then no report (EXCLHOST_SET_RESULT_INIT's: unknown, with
//! hrReport that failure).
HRESULT Compare(const std::wstring& strName, bool fFirewallOn, const CPolicySnapshot& before, HRESULT hrAfter,
                const CPolicySnapshot* pAfter, EXCLHOST_SET_RESULT* pReport, LONG lWithin = kAllProfiles);
} // namespace SetReport
} // namespace ExclHostImpl
