#pragma once
// What a reconcile does with each record, decided from the record and the
// machine's adapters alone, so that every case is a table row in a test and
// the run only carries the plan out.

#include <windows.h>

#include <string>
#include <vector>

#include "AdapterRecord.h"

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
};

namespace ReconcilePlan
{
//! One step per record, in the record's order. Adapters are matched by GUID
//! ignoring case (hex digits), names by the lists' rule
//! (ExclFw::ExclusionList::NameEquals). E_OUTOFMEMORY when a string cannot be made.
HRESULT Make(const std::vector<CAdapterRecord>& records, const std::vector<CAdapterNow>& adapters,
             std::vector<CReconcileStep>* pSteps);

//! The record once the plan is carried out: Keep as it was, Rename with the
//! new name (and the time and tool of the reconcile), the rest dropped; a
//! record that would repeat another's adapter and name is left out.
std::vector<CAdapterRecord> RecordsAfter(const std::vector<CReconcileStep>& steps, ULONGLONG ullTimeNow,
                                         const std::wstring& strTool);
} // namespace ReconcilePlan
} // namespace ExclHostImpl
