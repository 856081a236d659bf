#pragma once
// The machine's connections through the library's public call, and the one
// rule by which exclctl compares a name with them.

#include <windows.h>

#include <string>
#include <vector>

struct CMachineConnection
{
    std::wstring strAdapterGuid;
    std::wstring strName;
    std::wstring strDescription;
    std::wstring strType;       //!< "ethernet", "wifi", ..., "type-<n>"
    bool fUp = false;
};

//! The interface type as a short word (ethernet, wifi, loopback, ...), or
//! "type-<n>" for one without a word.
std::wstring TypeWord(DWORD dwIfType);

//! ExclHostListConnections, copied out: S_OK (also with none), else its failure.
HRESULT ListMachineConnections(std::vector<CMachineConnection>* pConnections);

enum class ENameMatch
{
    None,
    Exact,     //!< as the lists compare names: the entry applies to that connection
    OtherCase, //!< only when case is ignored: the entry does not apply
};

//! Which connection strName names: exactly by the lists' rule, else one in
//! another case (*pstrMatch is that connection's name), else none.
ENameMatch MatchConnection(const std::wstring& strName, const std::vector<CMachineConnection>& connections,
                           std::wstring* pstrMatch);

//! The lists' rule: the comparison the programs make of a list entry with a
//! name (VarBstrCmp, user's locale, no flags), made on the strings.
bool ListNamesEqual(const std::wstring& strA, const std::wstring& strB);
