#include "ListVariant.h"

#include "ComHolders.h"

namespace Standin
{
namespace
{
constexpr VARTYPE kListType = VT_ARRAY | VT_VARIANT;

// The one array shape a list has; anything else is never taken for it.
bool IsVariantVector(SAFEARRAY* psa)
{
    VARTYPE vtElement = VT_EMPTY;
    return psa && ::SafeArrayGetDim(psa) == 1 &&
           SUCCEEDED(::SafeArrayGetVartype(psa, &vtElement)) && vtElement == VT_VARIANT &&
           (psa->fFeatures & FADF_VARIANT) && ::SafeArrayGetElemsize(psa) == sizeof(VARIANT);
}

//! Gives the array's elements to fnEach in index order, under SafeArrayAccessData.
template <typename TEach> HRESULT ForEachElement(SAFEARRAY* psa, TEach fnEach)
{
    VARIANT* pElements = nullptr;
    HRESULT hr = ::SafeArrayAccessData(psa, reinterpret_cast<void**>(&pElements));
    if (FAILED(hr))
        return hr;
    const ULONG cElements = psa->rgsabound[0].cElements;
    for (ULONG i = 0; i < cElements && SUCCEEDED(hr); ++i)
        hr = fnEach(pElements[i]);
    ::SafeArrayUnaccessData(psa); // balances the access above, cannot fail
    return hr;
}

HRESULT PutEntry(const CEntry& entry, VARIANT* pvar)
{
    if (entry.vt == VT_I4)
    {
        V_VT(pvar) = VT_I4;
        V_I4(pvar) = entry.lValue;
        return S_OK;
    }
    if (entry.vt != VT_BSTR)
        return E_INVALIDARG; // only its type is known: nothing to hand out
    BSTR bstr = ::SysAllocStringLen(entry.strValue.data(), static_cast<UINT>(entry.strValue.size()));
    if (!bstr)
        return E_OUTOFMEMORY;
    V_VT(pvar) = VT_BSTR;
    V_BSTR(pvar) = bstr;
    return S_OK;
}

CEntry EntryOf(const VARIANT& varElement)
{
    CEntry entry;
    entry.vt = V_VT(&varElement);
    if (entry.vt == VT_BSTR)
    {
        const BSTR bstr = V_BSTR(&varElement);
        entry.strValue.assign(bstr ? bstr : L"", ::SysStringLen(bstr));
    }
    else if (entry.vt == VT_I4)
    {
        entry.lValue = V_I4(&varElement);
    }
    return entry;
}
} // namespace

HRESULT MakeListVariant(const CList& list, VARIANT* pvar)
{
    if (list.fEmpty)
    {
        ::VariantInit(pvar);
        return S_OK;
    }
    SAFEARRAYBOUND bound;
    bound.cElements = static_cast<ULONG>(list.entries.size());
    bound.lLbound = list.lLowerBound;
    CUniqueSafeArray array(::SafeArrayCreate(VT_VARIANT, 1, &bound));
    if (!array.Get())
        return E_OUTOFMEMORY;

    size_t iEntry = 0;
    const HRESULT hr = ForEachElement(array.Get(), [&](VARIANT& varElement) {
        return PutEntry(list.entries[iEntry++], &varElement);
    });
    if (FAILED(hr))
        return hr;

    ::VariantInit(pvar);
    V_VT(pvar) = kListType;
    V_ARRAY(pvar) = array.Release();
    return S_OK;
}

HRESULT ReadListVariant(const VARIANT& var, CList* pList)
{
    if (V_VT(&var) == VT_EMPTY)
    {
        *pList = CList();
        return S_OK;
    }
    SAFEARRAY* psa = V_VT(&var) == kListType ? V_ARRAY(&var) : nullptr;
    LONG lLowerBound = 0;
    if (!IsVariantVector(psa) || FAILED(::SafeArrayGetLBound(psa, 1, &lLowerBound)))
        return DISP_E_TYPEMISMATCH;

    CList list;
    list.fEmpty = false;
    list.lLowerBound = lLowerBound;
    const HRESULT hr = ForEachElement(psa, [&](const VARIANT& varElement) {
        list.entries.push_back(EntryOf(varElement));
        return S_OK;
    });
    if (FAILED(hr))
        return hr;
    *pList = std::move(list);
    return S_OK;
}

HRESULT ListFromPutValue(const VARIANT& var, CList* pList)
{
    CList list;
    if (V_VT(&var) != kListType || FAILED(ReadListVariant(var, &list)))
        return E_INVALIDARG;
    for (const CEntry& entry : list.entries)
        if (entry.vt != VT_BSTR)
            return E_INVALIDARG;
    list.lLowerBound = 0;
    *pList = std::move(list);
    return S_OK;
}
} // namespace Standin
