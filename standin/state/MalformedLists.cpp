#include "MalformedLists.h"

#include "ComHolders.h"

namespace Standin
{
namespace
{
HRESULT MakeString(VARIANT* pvar)
{
    V_VT(pvar) = VT_BSTR;
    V_BSTR(pvar) = ::SysAllocString(L"N");
    return V_BSTR(pvar) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MakeNumber(VARIANT* pvar)
{
    V_VT(pvar) = VT_I4;
    V_I4(pvar) = 1;
    return S_OK;
}

HRESULT MakeNull(VARIANT* pvar)
{
    V_VT(pvar) = VT_NULL;
    return S_OK;
}

// One element, "N", in an array of BSTR labelled vtLabel.
HRESULT MakeBstrArray(VARIANT* pvar, VARTYPE vtLabel)
{
    CUniqueSafeArray array(::SafeArrayCreateVector(VT_BSTR, 0, 1));
    CUniqueBstr bstr(::SysAllocString(L"N"));
    if (!array.Get() || !bstr.Get())
        return E_OUTOFMEMORY;
    LONG lIndex = 0;
    const HRESULT hr = ::SafeArrayPutElement(array.Get(), &lIndex, bstr.Get()); // copies the string
    if (FAILED(hr))
        return hr;
    V_VT(pvar) = vtLabel;
    V_ARRAY(pvar) = array.Release();
    return S_OK;
}

HRESULT MakeTwoDimensional(VARIANT* pvar)
{
    SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
    SAFEARRAY* psa = ::SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!psa)
        return E_OUTOFMEMORY;
    V_VT(pvar) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(pvar) = psa;
    return S_OK;
}

HRESULT MakeNullArray(VARIANT* pvar)
{
    V_VT(pvar) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(pvar) = nullptr;
    return S_OK;
}

// An array of one VT_I4 VARIANT whose descriptor is then altered; each
// alteration leaves it safe to copy and destroy, and wrong to read as a list.
HRESULT MakeAlteredVariantArray(VARIANT* pvar, USHORT fFeaturesCleared, ULONG cbElements)
{
    SAFEARRAY* psa = nullptr;
    HRESULT hr = ::SafeArrayAllocDescriptorEx(VT_VARIANT, 1, &psa);
    if (FAILED(hr))
        return hr;
    CUniqueSafeArray array(psa);
    psa->fFeatures &= static_cast<USHORT>(~fFeaturesCleared);
    psa->cbElements = cbElements;
    psa->rgsabound[0].cElements = 1;
    psa->rgsabound[0].lLbound = 0;
    hr = ::SafeArrayAllocData(psa); // zeroed: the element is VT_EMPTY...
    if (FAILED(hr))
        return hr;
    auto* pElement = static_cast<VARIANT*>(psa->pvData);
    V_VT(pElement) = VT_I4; // ...and now a number, which holds nothing to free
    V_I4(pElement) = 7;
    V_VT(pvar) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(pvar) = array.Release();
    return S_OK;
}
} // namespace

const CMalformedList kMalformedLists[9] = {
    {"a string", MakeString, L"<vt=0x0008>"},
    {"a number", MakeNumber, L"<vt=0x0003>"},
    {"VT_NULL", MakeNull, L"<vt=0x0001>"},
    {"an array of BSTR", [](VARIANT* pvar) { return MakeBstrArray(pvar, VT_ARRAY | VT_BSTR); }, L"<vt=0x2008>"},
    {"a two-dimensional array", MakeTwoDimensional, L"<vt=0x200C dims=2>"},
    {"VT_ARRAY | VT_VARIANT without an array", MakeNullArray, L"<vt=0x200C null>"},
    {"an array of BSTR labelled as of VARIANT",
     [](VARIANT* pvar) { return MakeBstrArray(pvar, VT_ARRAY | VT_VARIANT); }, L"<vt=0x200C>"},
    // Tagged VT_VARIANT, but its elements are plain bytes to the array API.
    {"an array of VARIANT without FADF_VARIANT",
     [](VARIANT* pvar) { return MakeAlteredVariantArray(pvar, FADF_VARIANT, sizeof(VARIANT)); }, L"<vt=0x200C>"},
    // Elements farther apart than a VARIANT (so that a copy stays in bounds).
    {"an array of VARIANT of another element size",
     [](VARIANT* pvar) { return MakeAlteredVariantArray(pvar, 0, 2 * sizeof(VARIANT)); }, L"<vt=0x200C>"},
};
} // namespace Standin
