#pragma once
// The rules for one profile's excluded-interfaces list, as the policy object
// hands it out: VT_EMPTY (no entries) or a one-dimensional VT_ARRAY | VT_VARIANT
// whose VT_BSTR elements are connection names.

#include <windows.h>
#include <oleauto.h>

namespace ExclusionList
{
//! S_OK for VT_EMPTY or a one-dimensional array of VARIANTs (tagged VT_VARIANT,
//! with FADF_VARIANT and elements of sizeof(VARIANT)); DISP_E_TYPEMISMATCH for
//! anything else, which must never be read as a list.
HRESULT CheckShape(const VARIANT& varList);

//! An entry names the connection only if it is a string that VarBstrCmp finds
//! equal (case-sensitive, untrimmed). Entries of other types never match.
bool EntryEquals(const VARIANT& varEntry, BSTR bstrConnection);

//! *pfListed: some entry equals the name. Fails on a bad shape or a failed fetch.
HRESULT Contains(const VARIANT& varList, BSTR bstrConnection, bool* pfListed);

//! A new array: the entries of varList unchanged, then the name. Never null on success.
HRESULT BuildWith(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew);

//! A new zero-based array of the entries that do not equal the name, in order.
//! *ppsaNew stays null when varList has no entries: there is nothing to write.
HRESULT BuildWithout(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew);
} // namespace ExclusionList
