#include "ListVariant.h"

#include "ComHolders.h"
#include "StandinRender.h"

namespace
{
constexpr VARTYPE kListType = VT_ARRAY | VT_VARIANT;

// The one array shape the policy object deals in; anything else is never
// taken for it.
bool IsVariantVector(SAFEARRAY* psa)
{
    VARTYPE vtElement = VT_EMPTY;
    return psa && ::SafeArrayGetDim(psa) == 1 &&
           SUCCEEDED(::SafeArrayGetVartype(psa, &vtElement)) && vtElement == VT_VARIANT &&
           ::SafeArrayGetElemsize(psa) == sizeof(VARIANT);
}

std::wstring StringOf(BSTR bstr) { return std::wstring(bstr ? bstr : L"", ::SysStringLen(bstr)); }

//! Gives the array's elements to fnEach in index order, under SafeArrayAccessData.
template <typename TEach> HRESULT ForEachElement(SAFEARRAY* psa, TEach fnEach)
{
    VARIANT* pvarElements = nullptr;
    HRESULT hr = ::SafeArrayAccessData(psa, reinterpret_cast<void**>(&pvarElements));
    if (FAILED(hr))
        return hr;
    const ULONG cElements = psa->rgsabound[0].cElements;
    for (ULONG i = 0; i < cElements && SUCCEEDED(hr); ++i)
        hr = fnEach(pvarElements[i]);
    ::SafeArrayUnaccessData(psa); // balances the access above, cannot fail
    return hr;
}

HRESULT PutEntry(const Standin::CEntry& entry, VARIANT* pvar)
{
    if (entry.vt == VT_I4)
    {
        V_VT(pvar) = VT_I4;
        V_I4(pvar) = entry.lValue;
        return S_OK;
    }
    if (entry.vt != VT_BSTR)
        return E_UNEXPECTED; // the state file holds no other type
    BSTR bstr = ::SysAllocStringLen(entry.strValue.data(), static_cast<UINT>(entry.strValue.size()));
    if (!bstr)
        return E_OUTOFMEMORY;
    V_VT(pvar) = VT_BSTR;
    V_BSTR(pvar) = bstr;
    return S_OK;
}
} // namespace

HRESULT MakeListVariant(const Standin::CList& list, VARIANT* pvar)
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

HRESULT ListFromPutValue(const VARIANT& var, Standin::CList* pList)
{
    if (V_VT(&var) != kListType || !IsVariantVector(V_ARRAY(&var)))
        return E_INVALIDARG;

    Standin::CList list;
    list.fEmpty = false;
    const HRESULT hr = ForEachElement(V_ARRAY(&var), [&](const VARIANT& varElement) {
        if (V_VT(&varElement) != VT_BSTR)
            return E_INVALIDARG;
        Standin::CEntry entry;
        entry.strValue = StringOf(V_BSTR(&varElement));
        list.entries.push_back(std::move(entry));
        return S_OK;
    });
    if (FAILED(hr))
        return E_INVALIDARG; // an array we cannot even read is no list either
    *pList = std::move(list);
    return S_OK;
}

std::wstring DescribePutValue(const VARIANT& var)
{
    const VARTYPE vt = V_VT(&var);
    if (vt == VT_EMPTY)
        return L"empty";
    std::wstring strType = Standin::RenderVarType(vt);
    if ((vt & VT_BYREF) || !(vt & VT_ARRAY))
        return strType;

    SAFEARRAY* psa = V_ARRAY(&var);
    strType.pop_back(); // room for what is wrong with the array
    if (!psa)
        return strType + L" null>";
    if (::SafeArrayGetDim(psa) != 1)
        return strType + L" dims=" + std::to_wstring(::SafeArrayGetDim(psa)) + L">";
    if (vt != kListType || !IsVariantVector(psa))
        return strType + L">";

    std::wstring strOut = L"[lb=" + std::to_wstring(psa->rgsabound[0].lLbound);
    const HRESULT hr = ForEachElement(psa, [&](const VARIANT& varElement) {
        if (V_VT(&varElement) == VT_BSTR)
            strOut += L" " + Standin::RenderString(StringOf(V_BSTR(&varElement)));
        else if (V_VT(&varElement) == VT_I4)
            strOut += L" i4:" + std::to_wstring(V_I4(&varElement));
        else
            strOut += L" " + Standin::RenderVarType(V_VT(&varElement));
        return S_OK;
    });
    return SUCCEEDED(hr) ? strOut + L"]" : strType + L" locked>";
}
