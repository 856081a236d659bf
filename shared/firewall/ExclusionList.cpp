#include "ExclusionList.h"

#include <climits>

#include "ComHolders.h"

namespace ExclFw::ExclusionList
{
namespace
{
// The lists' rule, written once: the connection's name first, the entry's
// second, the user's locale, no flags.
bool BstrNamesEqual(BSTR bstrConnection, BSTR bstrEntry)
{
    return ::VarBstrCmp(bstrConnection, bstrEntry, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool HasEntries(const VARIANT& varList)
{
    return V_VT(&varList) != VT_EMPTY && V_ARRAY(&varList)->rgsabound[0].cElements != 0;
}

// A VT_VARIANT element holding a copy of the name. SafeArrayPutElement copies
// it again, so the holder frees ours.
HRESULT PutName(SAFEARRAY* psa, LONG lIndex, BSTR bstrConnection)
{
    CUniqueVariant varName;
    V_BSTR(varName.AddressOf()) = ::SysAllocString(bstrConnection);
    if (!V_BSTR(varName.AddressOf()))
        return E_OUTOFMEMORY;
    V_VT(varName.AddressOf()) = VT_BSTR;
    return ::SafeArrayPutElement(psa, &lIndex, varName.AddressOf());
}
} // namespace

HRESULT GetBounds(SAFEARRAY* psa, CBounds* pBounds)
{
    LONG lUpper = 0;
    HRESULT hr = ::SafeArrayGetLBound(psa, 1, &pBounds->lLower);
    if (SUCCEEDED(hr))
        hr = ::SafeArrayGetUBound(psa, 1, &lUpper);
    if (SUCCEEDED(hr))
        pBounds->cElements = lUpper - pBounds->lLower + 1;
    return hr;
}

HRESULT CheckShape(const VARIANT& varList)
{
    if (V_VT(&varList) == VT_EMPTY)
        return S_OK;
    if (V_VT(&varList) != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(&varList))
        return DISP_E_TYPEMISMATCH;
    SAFEARRAY* psa = V_ARRAY(&varList);
    VARTYPE vt = VT_EMPTY;
    if (::SafeArrayGetDim(psa) != 1 || FAILED(::SafeArrayGetVartype(psa, &vt)) || vt != VT_VARIANT)
        return DISP_E_TYPEMISMATCH;
    // The tag alone is not the layout: the array API copies and frees the
    // elements as VARIANTs only with FADF_VARIANT, and steps through them by
    // cbElements.
    if (!(psa->fFeatures & FADF_VARIANT) || psa->cbElements != sizeof(VARIANT))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

bool EntryEquals(const VARIANT& varEntry, BSTR bstrConnection)
{
    return V_VT(&varEntry) == VT_BSTR && BstrNamesEqual(bstrConnection, V_BSTR(&varEntry));
}

HRESULT NameEquals(const wchar_t* pchConnection, size_t cchConnection, const wchar_t* pchEntry, size_t cchEntry,
                   bool* pfEqual)
{
    *pfEqual = false;
    // VarBstrCmp reads a BSTR's length from its prefix, so the strings are
    // handed over as BSTRs: the rule then stays the platform's own, NULs and
    // the user's locale included, rather than a copy of it that could drift.
    if (cchConnection > UINT_MAX || cchEntry > UINT_MAX)
        return E_INVALIDARG;
    const CUniqueBstr bstrConnection(::SysAllocStringLen(pchConnection, static_cast<UINT>(cchConnection)));
    const CUniqueBstr bstrEntry(::SysAllocStringLen(pchEntry, static_cast<UINT>(cchEntry)));
    if (!bstrConnection.Get() || !bstrEntry.Get())
        return E_OUTOFMEMORY;
    *pfEqual = BstrNamesEqual(bstrConnection.Get(), bstrEntry.Get());
    return S_OK;
}

HRESULT Contains(const VARIANT& varList, BSTR bstrConnection, bool* pfListed)
{
    *pfListed = false;
    return ForEachEntry(varList, [&](const VARIANT& varEntry) {
        *pfListed = EntryEquals(varEntry, bstrConnection);
        return *pfListed ? S_FALSE : S_OK;
    });
}

HRESULT BuildWith(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew)
{
    *ppsaNew = nullptr;
    HRESULT hr = CheckShape(varList);
    if (FAILED(hr))
        return hr;

    CUniqueSafeArray psaNew;
    LONG lNameIndex = 0;
    if (V_VT(&varList) == VT_EMPTY)
    {
        psaNew.Reset(::SafeArrayCreateVector(VT_VARIANT, 0, 1));
        if (!psaNew.Get())
            return E_OUTOFMEMORY;
    }
    else
    {
        // Copying keeps every entry exactly as read, whatever its type, and the
        // array's own lower bound.
        CBounds bounds;
        hr = GetBounds(V_ARRAY(&varList), &bounds);
        // The new last index must exist as a LONG.
        if (SUCCEEDED(hr) && bounds.lLower > MAXLONG - bounds.cElements)
            hr = DISP_E_BADINDEX;
        if (SUCCEEDED(hr))
            hr = ::SafeArrayCopy(V_ARRAY(&varList), psaNew.Put());
        if (SUCCEEDED(hr) && !psaNew.Get())
            hr = E_OUTOFMEMORY;
        if (FAILED(hr))
            return hr;
        SAFEARRAYBOUND bound = {static_cast<ULONG>(bounds.cElements) + 1, bounds.lLower};
        hr = ::SafeArrayRedim(psaNew.Get(), &bound);
        if (FAILED(hr))
            return hr;
        lNameIndex = bounds.lLower + bounds.cElements;
    }

    hr = PutName(psaNew.Get(), lNameIndex, bstrConnection);
    if (SUCCEEDED(hr))
        *ppsaNew = psaNew.Release();
    return hr;
}

HRESULT BuildWithout(const VARIANT& varList, BSTR bstrConnection, SAFEARRAY** ppsaNew)
{
    *ppsaNew = nullptr;
    HRESULT hr = CheckShape(varList);
    if (FAILED(hr) || !HasEntries(varList))
        return hr;

    // Two passes over the list read: the first sizes the new array, the second
    // fills it. Nothing is allocated per entry beyond the element copies.
    ULONG cKept = 0;
    hr = ForEachEntry(varList, [&](const VARIANT& varEntry) {
        if (!EntryEquals(varEntry, bstrConnection))
            ++cKept;
        return S_OK;
    });
    if (FAILED(hr))
        return hr;

    CUniqueSafeArray psaNew(::SafeArrayCreateVector(VT_VARIANT, 0, cKept));
    if (!psaNew.Get())
        return E_OUTOFMEMORY;

    LONG lNext = 0;
    hr = ForEachEntry(varList, [&](const VARIANT& varEntry) {
        if (EntryEquals(varEntry, bstrConnection))
            return S_OK;
        // SafeArrayPutElement copies the entry; it takes a non-const pointer
        // but only reads through it.
        const HRESULT hrPut = ::SafeArrayPutElement(psaNew.Get(), &lNext, const_cast<VARIANT*>(&varEntry));
        ++lNext;
        return hrPut;
    });
    if (FAILED(hr))
        return hr;
    *ppsaNew = psaNew.Release();
    return S_OK;
}
} // namespace ExclFw::ExclusionList
