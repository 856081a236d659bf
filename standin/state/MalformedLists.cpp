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
} // namespace

const CMalformedList kMalformedLists[7] = {
    {"a string", MakeString, L"<vt=0x0008>"},
    {"a number", MakeNumber, L"<vt=0x0003>"},
    {"VT_NULL", MakeNull, L"<vt=0x0001>"},
    {"an array of BSTR", [](VARIANT* pvar) { return MakeBstrArray(pvar, VT_ARRAY | VT_BSTR); }, L"<vt=0x2008>"},
    {"a two-dimensional array", MakeTwoDimensional, L"<vt=0x200C dims=2>"},
    {"VT_ARRAY | VT_VARIANT without an array", MakeNullArray, L"<vt=0x200C null>"},
    {"an array of BSTR labelled as of VARIANT",
     [](VARIANT* pvar) { return MakeBstrArray(pvar, VT_ARRAY | VT_VARIANT); }, L"<vt=0x200C>"},
};
} // namespace Standin
