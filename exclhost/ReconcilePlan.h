#pragma once
// What a reconcile does with each record, decided from the record and the
// machine's adapters alone, so that every case is a table row in a test and
// the run only carries the plan out: the plan gives each step's list changes
// and the record before and after each of them (written ahead with what the
// change may do, then with what it did), so that the record follows the
// lists one change at a time.

#include <windows.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"
#include "PolicySnapshot.h"

namespace ExclHostImpl
{
struct CAdapterNow
{
    std::wstring strAdapterGuid;
    std::wstring strName;
};

enum class EReconcileAction
{
    Keep,        // the adapter still has the name: nothing
    Rename,      // old name out, new name in, record updated
    Remove,      // adapter gone: name out, record dropped
    RemoveTaken, // adapter gone and another adapter has the name: name out, warn naming that adapter
};

struct CReconcileStep
{
    CAdapterRecord record;            // as it was read
    EReconcileAction action = EReconcileAction::Keep;
    std::wstring strNewName;          // Rename: the adapter's name now
    std::wstring strOtherAdapterGuid; // RemoveTaken: the adapter that now has the name
    //! Rename, Remove, RemoveTaken: the old name stays in the lists, because
    //! a record that stays (a Keep, or a Rename's new name) still holds it;
    //! taking it out would turn the firewall on for that record's adapter.
    //! The record is still updated or dropped as the action says.
    bool fNameStays = false;
    //! The profiles where such a record holds the old name: no removal
    //! touches them, and this record lets go of them.
    LONG lNameStaysIn = 0;
};

//! One list change of a step, as the record sees it.
struct CRecordChange
{
    std::wstring strAdapterGuid; //!< the record's adapter; empty: every record of the name (a set's on)
    std::wstring strName;
    bool fAdd = false;
    LONG lWithin = 0; //!< the profiles the change may touch (exclset's mask)
    LONG lLetGo = 0;  //!< a removal: profiles the record drops with no list change
};

namespace ReconcilePlan
{
//! One step per record, in the record's order. Adapters are matched by GUID
//! ignoring case (hex digits), names by the lists' rule
//! (ExclFw::ExclusionList::NameEquals). E_OUTOFMEMORY when a string cannot be made.
HRESULT Make(const std::vector<CAdapterRecord>& records, const std::vector<CAdapterNow>& adapters,
             std::vector<CReconcileStep>* pSteps);

//! A restore's steps: one Remove per record that strTool made (every
//! record when strTool is empty; the tool compared ignoring case, as file
//! names are), in the record's order. Each step's lNameStaysIn is where a
//! record that is not restored holds its name, or one restored after it
//! does: the last of those takes the name out, and the earlier ones let go
//! of it, so that no record claims a name the lists no longer hold.
//! E_OUTOFMEMORY when a string cannot be made.
HRESULT MakeRestore(const std::vector<CAdapterRecord>& records, const std::wstring& strTool,
                    std::vector<CReconcileStep>* pSteps);

//! The record once a restore's plan is carried out in full (every removal
//! made in every profile it may touch): what is left of the records that
//! were not restored.
std::vector<CAdapterRecord> RecordsAfterRestore(const std::vector<CReconcileStep>& steps,
                                                const std::vector<CAdapterRecord>& records);

//! A rename's first change: the new name into the profiles where the
//! record holds the old one, for the record's adapter.
CRecordChange AdditionOf(const CReconcileStep& step);

//! The old name's removal: out of the profiles the record holds it in,
//! within lPresent (a rename: where its new name is now listed; else
//! kAllProfiles), leaving those where another record holds it.
CRecordChange RemovalOf(const CReconcileStep& step, LONG lPresent);

//! The record with the change written ahead: an addition makes (or joins)
//! its adapter's record of the name, "adding" the profiles within it that
//! the record does not hold (and, once the lists were read, that do not
//! list the name: lNotListed); a removal marks "removing" in the profiles
//! within it that each record of the name holds. New or joined records get
//! the time and tool.
HRESULT Ahead(const std::vector<CAdapterRecord>& records, const CRecordChange& change, LONG lNotListed,
              ULONGLONG ullTimeNow, const std::wstring& strTool, std::vector<CAdapterRecord>* pAfter);

//! The record once the change's outcome is known: lDone the profiles it
//! made so (an addition: where it put the name; a removal: where the name
//! is no longer listed). The change's in-flight profiles are cleared, an
//! addition holds lDone, a removal lets go of lDone and lLetGo; a record
//! left with nothing is dropped.
HRESULT After(const std::vector<CAdapterRecord>& records, const CRecordChange& change, LONG lDone,
              std::vector<CAdapterRecord>* pAfter);

//! The profiles where the step's record still holds its old name (for its
//! adapter): a removal that could not reach them yet.
HRESULT StillHeld(const std::vector<CAdapterRecord>& records, const CReconcileStep& step, LONG* plHeld);

//! Whether some record has profiles in flight (its last write was ahead of
//! a change whose outcome it does not hold).
bool AnyInFlight(const std::vector<CAdapterRecord>& records);

//! The record with its in-flight profiles settled from the lists as they
//! are now: where a profile's list was read, a profile in flight is held
//! exactly when that list holds the name (an addition in flight that is
//! there was ours, written ahead only where the name was not listed; a
//! removal that went through is finished, one that did not is still held);
//! where it was not read, it stays in flight. A record left with nothing
//! is dropped.
HRESULT Settle(const std::vector<CAdapterRecord>& records, const CPolicySnapshot& lists,
               std::vector<CAdapterRecord>* pAfter);

//! The profiles whose list, as read, does not hold strName (a list not
//! read counts as holding it: nothing is written ahead there).
HRESULT NotListedIn(const CPolicySnapshot& lists, const std::wstring& strName, LONG* plNotListed);

//! The record once the plan is carried out in full (every change made in
//! every profile it may touch): Keep as it was, Rename with the new name
//! (and the time and tool of the reconcile), the rest dropped; a record
//! that would repeat another's adapter and name joins it.
std::vector<CAdapterRecord> RecordsAfter(const std::vector<CReconcileStep>& steps, ULONGLONG ullTimeNow,
                                         const std::wstring& strTool);
} // namespace ReconcilePlan
} // namespace ExclHostImpl
