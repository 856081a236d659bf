#pragma once
// The rules for one profile's excluded-interfaces list, as the policy object
// hands it out: VT_EMPTY (no entries) or a one-dimensional VT_ARRAY | VT_VARIANT
// whose VT_BSTR elements are connection names.

#include <windows.h>
#include <oleauto.h>

#include "ComHolders.h"

namespace ExclFw::ExclusionList
{
//! S_OK for VT_EMPTY or a one-dimensional array of VARIANTs (tagged VT_VARIANT,
//! with FADF_VARIANT and elements of sizeof(VARIANT)); DISP_E_TYPEMISMATCH for
//! anything else, which must never be read as a list.
HRESULT CheckShape(const VARIANT& varList);

//! The index range of a one-dimensional array; cElements may be 0.
struct CBounds
{
    LONG lLower = 0;
    LONG cElements = 0;
};

//! The bounds of an array that CheckShape accepted.
HRESULT GetBounds(SAFEARRAY* psa, CBounds* pBounds);

//! The one walk of a list: checks its shape (CheckShape's failure is
//! returned), then hands each entry, in index order, to fnEntry, which returns
//! S_OK to go on, S_FALSE to stop there (the walk then returns S_OK) or a
//! failure, which ends the walk and is returned, as is a failed fetch.
//! VT_EMPTY has no entries. The entry is a copy that lives for the call.
template <typename TEntry> HRESULT ForEachEntry(const VARIANT& varList, TEntry fnEntry)
{
    HRESULT hr = CheckShape(varList);
    if (FAILED(hr) || V_VT(&varList) == VT_EMPTY)
        return hr;
    SAFEARRAY* psa = V_ARRAY(&varList);
    CBounds bounds;
    hr = GetBounds(psa, &bounds);
    // The index is counted from the lower bound, never past the last one, so
    // that a list at the end of the LONG range ends too.
    for (LONG i = 0; SUCCEEDED(hr) && i < bounds.cElements; ++i)
    {
        LONG lIndex = bounds.lLower + i;
        CUniqueVariant varEntry;
        hr = ::SafeArrayGetElement(psa, &lIndex, varEntry.Put());
        if (SUCCEEDED(hr))
            hr = fnEntry(varEntry.Get());
        if (hr == S_FALSE)
            return S_OK;
    }
    return hr;
}

//! An entry names the connection only if it is a string that VarBstrCmp finds
//! equal (case-sensitive, untrimmed). Entries of other types never match.
bool EntryEquals(const VARIANT& varEntry, BSTR bstrConnection);

//! The same rule for names held as strings (a record's, a connection's, an
//! entry read into a snapshot): *pfEqual when a list entry of pchEntry would
//! name the connection pchConnection. Lengths are the strings' own, so names
//! with NULs compare as the lists compare them. E_OUTOFMEMORY when the
//! strings cannot be handed to the comparison; *pfEqual is then false and
//! must not be read.
HRESULT NameEquals(const wchar_t* pchConnection, size_t cchConnection, const wchar_t* pchEntry, size_t cchEntry,
                   bool* pfEqual);

//! *pfListed: some entry equals the name. Fails on a bad shape or a failed fetch.
HRESULT Contains(const VARIANT& varList, BSTR bstrConnection, bool* pfListed);

//! A new array: the entries of varList unchanged, then the name. Never null on success.
HRESULT BuildWith(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew);

//! A new zero-based array of the entries that do not equal the name, in order.
//! *ppsaNew stays null when varList has no entries: there is nothing to write.
HRESULT BuildWithout(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew);
} // namespace ExclFw::ExclusionList
