#include "MachineConnections.h"

#include <ipifcons.h>

#include <memory>

#include "exclhost.h"

namespace
{
struct CConnectionsFree
{
    void operator()(EXCLHOST_CONNECTIONS* pConnections) const { ExclHostFreeConnections(pConnections); }
};

struct CTypeWord
{
    DWORD dwIfType;
    const wchar_t* pszWord;
};

constexpr CTypeWord kTypeWords[] = {
    {IF_TYPE_OTHER, L"other"},
    {IF_TYPE_ETHERNET_CSMACD, L"ethernet"},
    {IF_TYPE_ISO88025_TOKENRING, L"token-ring"},
    {IF_TYPE_PPP, L"ppp"},
    {IF_TYPE_SOFTWARE_LOOPBACK, L"loopback"},
    {IF_TYPE_ATM, L"atm"},
    {IF_TYPE_IEEE80211, L"wifi"},
    {IF_TYPE_TUNNEL, L"tunnel"},
    {IF_TYPE_IEEE1394, L"ieee1394"},
    {243, L"mobile"}, // IF_TYPE_WWANPP and IF_TYPE_WWANPP2, which not every SDK names
    {244, L"mobile"},
};

std::wstring Text(LPCWSTR psz)
{
    return psz ? psz : L"";
}

int Length(const std::wstring& str)
{
    return static_cast<int>(str.size());
}
} // namespace

std::wstring TypeWord(DWORD dwIfType)
{
    for (const CTypeWord& word : kTypeWords)
    {
        if (word.dwIfType == dwIfType)
            return word.pszWord;
    }
    return L"type-" + std::to_wstring(dwIfType);
}

HRESULT ListMachineConnections(std::vector<CMachineConnection>* pConnections)
{
    EXCLHOST_CONNECTIONS* pRaw = nullptr;
    const HRESULT hr = ExclHostListConnections(&pRaw);
    const std::unique_ptr<EXCLHOST_CONNECTIONS, CConnectionsFree> pBlock(pRaw);
    if (FAILED(hr))
        return hr;
    if (!pBlock)
        return E_UNEXPECTED;
    for (DWORD i = 0; i < pBlock->cConnections; ++i)
    {
        const EXCLHOST_CONNECTION& raw = pBlock->pConnections[i];
        CMachineConnection connection;
        connection.strAdapterGuid = Text(raw.pszAdapterGuid);
        connection.strName = Text(raw.pszName);
        connection.strDescription = Text(raw.pszDescription);
        connection.strType = TypeWord(raw.dwIfType);
        connection.fUp = (raw.dwFlags & EXCLHOST_CONNECTION_UP) != 0;
        pConnections->push_back(connection);
    }
    return S_OK;
}

bool ListNamesEqual(const std::wstring& strA, const std::wstring& strB)
{
    return ::CompareStringW(LOCALE_USER_DEFAULT, 0, strA.data(), Length(strA), strB.data(), Length(strB)) ==
           CSTR_EQUAL;
}

ENameMatch MatchConnection(const std::wstring& strName, const std::vector<CMachineConnection>& connections,
                           std::wstring* pstrMatch)
{
    for (const auto& connection : connections)
    {
        if (ListNamesEqual(strName, connection.strName))
        {
            *pstrMatch = connection.strName;
            return ENameMatch::Exact;
        }
    }
    for (const auto& connection : connections)
    {
        if (::CompareStringOrdinal(strName.data(), Length(strName), connection.strName.data(),
                                   Length(connection.strName), TRUE) == CSTR_EQUAL)
        {
            *pstrMatch = connection.strName;
            return ENameMatch::OtherCase;
        }
    }
    pstrMatch->clear();
    return ENameMatch::None;
}
