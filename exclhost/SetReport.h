#pragma once
// What a set changed in each current profile, from the lists read before and
// after its run: the same reads, the same rule for a name being listed.

#include <windows.h>

#include <string>

#include "PolicySnapshot.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace SetReport
{
//! A report that is none, in the interface's own structure: every profile
//! EXCLHOST_CHANGE_UNKNOWN, hrReport hrWhy, nothing read. Only the report's
//! fields (hrReport to aProfiles) are written.
void MarkUnknown(HRESULT hrWhy, EXCLHOST_SET_RESULT* pReport);

//! The report of a run that ended, from a read before that succeeded and the
//! one after (hrAfter its result): a failed read after leaves every current
//! profile not read. pAfter null: a what-if, which says what would change.
//! Writes the report's fields of *pReport; S_OK, or the comparison's own
//! failure, and *pReport is then no report.
HRESULT Compare(const std::wstring& strName, bool fFirewallOn, const CPolicySnapshot& before, HRESULT hrAfter,
                const CPolicySnapshot* pAfter, EXCLHOST_SET_RESULT* pReport);
} // namespace SetReport
} // namespace ExclHostImpl
