#include "CallLines.h"

#include "Apartment.h"
#include "ModifyStateNames.h"
#include "StandinRender.h"

namespace
{
std::wstring Apt() { return std::wstring(L" apt=") + CurrentApartmentName(); }

std::wstring Hr(HRESULT hr) { return L" hr=" + Standin::RenderHr(hr); }
} // namespace

std::wstring CreateLine(HRESULT hr) { return L"create" + Apt() + Hr(hr); }

std::wstring MaskLine(HRESULT hr, LONG lMask)
{
    return L"mask" + Apt() + Hr(hr) + L" value=" + (SUCCEEDED(hr) ? std::to_wstring(lMask) : L"none");
}

std::wstring ModifyStateLine(HRESULT hr, long lModifyState)
{
    return L"modify-state" + Apt() + Hr(hr) + L" value=" +
           (SUCCEEDED(hr) ? Standin::RenderModifyState(lModifyState) : L"none");
}

std::wstring ListLine(const wchar_t* pszCall, long lProfile, HRESULT hr, const std::wstring& strList)
{
    return pszCall + (L" profile=" + std::to_wstring(lProfile)) + Apt() + Hr(hr) + L" list=" + strList;
}

std::wstring ReleaseLine() { return L"release" + Apt(); }

std::wstring NotOfferedLine(const wchar_t* pszMethod, HRESULT hr)
{
    return std::wstring(L"unsupported method=") + pszMethod + Apt() + Hr(hr);
}
