#include "StandinRender.h"

#include <cwchar>

#include "ListVariant.h"
#include "NameEscaping.h"

namespace Standin
{
std::wstring RenderString(const std::wstring& str)
{
    return QuotedName(str, ENameQuoting::Ascii);
}

std::wstring RenderEntry(const CEntry& entry)
{
    if (entry.vt == VT_BSTR)
        return RenderString(entry.strValue);
    if (entry.vt == VT_I4)
        return L"i4:" + std::to_wstring(entry.lValue);
    return RenderVarType(entry.vt);
}

std::wstring RenderHr(HRESULT hr)
{
    wchar_t szHr[16];
    std::swprintf(szHr, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return szHr;
}

std::wstring RenderVarType(VARTYPE vt)
{
    wchar_t szVt[16];
    std::swprintf(szVt, 16, L"<vt=0x%04X>", static_cast<unsigned>(vt));
    return szVt;
}

std::wstring Render(const CList& list)
{
    if (list.fEmpty)
        return L"empty";
    std::wstring strOut = L"[lb=" + std::to_wstring(list.lLowerBound);
    for (const CEntry& entry : list.entries)
        strOut += L" " + RenderEntry(entry);
    strOut += L']';
    return strOut;
}

std::wstring RenderVariant(const VARIANT& var)
{
    CList list;
    const HRESULT hr = ReadListVariant(var, &list);
    if (SUCCEEDED(hr))
        return Render(list);

    const VARTYPE vt = V_VT(&var);
    std::wstring strType = RenderVarType(vt);
    if ((vt & VT_BYREF) || !(vt & VT_ARRAY))
        return strType;
    SAFEARRAY* psa = V_ARRAY(&var);
    strType.pop_back(); // room for what is wrong with the array
    if (!psa)
        return strType + L" null>";
    if (::SafeArrayGetDim(psa) != 1)
        return strType + L" dims=" + std::to_wstring(::SafeArrayGetDim(psa)) + L">";
    return strType + (hr == DISP_E_TYPEMISMATCH ? L">" : L" locked>");
}
} // namespace Standin
