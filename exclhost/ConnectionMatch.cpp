#include "ConnectionMatch.h"

#include "ExclusionList.h"

namespace ExclHostImpl
{
namespace ConnectionMatch
{
namespace
{
bool EqualIgnoringCase(const std::wstring& strA, const std::wstring& strB)
{
    return ::CompareStringOrdinal(strA.data(), static_cast<int>(strA.size()), strB.data(),
                                  static_cast<int>(strB.size()), TRUE) == CSTR_EQUAL;
}
} // namespace

HRESULT Find(const std::wstring& strName, const std::vector<CConnection>& connections, CConnectionMatch* pMatch)
{
    for (const CConnection& connection : connections)
    {
        // The connection's name stands where a list entry would, so that the
        // lists' own rule decides.
        bool fEqual = false;
        const HRESULT hr = ExclFw::ExclusionList::NameEquals(strName.data(), strName.size(),
                                                             connection.strName.data(), connection.strName.size(),
                                                             &fEqual);
        if (FAILED(hr))
            return hr;
        if (fEqual)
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
} // namespace ExclHostImpl
