#include "ConnectionMatch.h"

#include "ComHolders.h"
#include "ExclusionList.h"

namespace ConnectionMatch
{
namespace
{
// Names may hold NULs, so the length is the string's, not the first NUL's.
BSTR AllocName(const std::wstring& str)
{
    return ::SysAllocStringLen(str.data(), static_cast<UINT>(str.size()));
}

bool EqualIgnoringCase(const std::wstring& strA, const std::wstring& strB)
{
    return ::CompareStringOrdinal(strA.data(), static_cast<int>(strA.size()), strB.data(),
                                  static_cast<int>(strB.size()), TRUE) == CSTR_EQUAL;
}
} // namespace

HRESULT Find(const std::wstring& strName, const std::vector<CConnection>& connections, CConnectionMatch* pMatch)
{
    const CUniqueBstr bstrName(AllocName(strName));
    if (!bstrName.Get())
        return E_OUTOFMEMORY;
    for (const CConnection& connection : connections)
    {
        // The lists hold their names as VT_BSTR entries; the connection's
        // name stands in such an entry so that the lists' own rule decides.
        CUniqueVariant varEntry;
        V_BSTR(varEntry.AddressOf()) = AllocName(connection.strName);
        if (!V_BSTR(varEntry.AddressOf()))
            return E_OUTOFMEMORY;
        V_VT(varEntry.AddressOf()) = VT_BSTR;
        if (ExclusionList::EntryEquals(varEntry.Get(), bstrName.Get()))
        {
            *pMatch = {EConnectionMatch::Exact, connection.strName};
            return S_OK;
        }
    }
    for (const CConnection& connection : connections)
    {
        if (EqualIgnoringCase(strName, connection.strName))
        {
            *pMatch = {EConnectionMatch::OtherCase, connection.strName};
            return S_OK;
        }
    }
    *pMatch = CConnectionMatch();
    return S_OK;
}
} // namespace ConnectionMatch
