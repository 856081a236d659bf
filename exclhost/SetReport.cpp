#include "SetReport.h"

#include "ExclusionList.h"

namespace ExclHostImpl
{
namespace SetReport
{
namespace
{
// Whether the list names the connection, by the lists' own rule.
HRESULT Holds(const CListSnapshot& list, const std::wstring& strName, bool* pfListed)
{
    *pfListed = false;
    for (const CEntrySnapshot& entry : list.entries)
    {
        if (entry.wVarType != VT_BSTR)
            continue;
        const HRESULT hr = ExclFw::ExclusionList::NameEquals(strName.data(), strName.size(), entry.strName.data(),
                                                             entry.strName.size(), pfListed);
        if (FAILED(hr) || *pfListed)
            return hr;
    }
    return S_OK;
}

DWORD Changed(bool fFirewallOn)
{
    return fFirewallOn ? EXCLHOST_CHANGE_REMOVED : EXCLHOST_CHANGE_ADDED;
}

// Every field of the report as EXCLHOST_SET_RESULT_INIT has it (unknown),
// and hrReport hrWhy; the fields before and after the report are the caller's.
void PutUnknown(HRESULT hrWhy, EXCLHOST_SET_RESULT* pReport)
{
    const EXCLHOST_SET_RESULT unknown = EXCLHOST_SET_RESULT_INIT;
    pReport->hrReport = hrWhy;
    pReport->lCurrentProfileTypes = unknown.lCurrentProfileTypes;
    pReport->hrModifyState = unknown.hrModifyState;
    pReport->lModifyState = unknown.lModifyState;
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
        pReport->aProfiles[i] = unknown.aProfiles[i];
}
} // namespace

HRESULT Compare(const std::wstring& strName, bool fFirewallOn, const CPolicySnapshot& before, HRESULT hrAfter,
                const CPolicySnapshot* pAfter, EXCLHOST_SET_RESULT* pReport, LONG lWithin)
{
    PutUnknown(S_OK, pReport);
    pReport->lCurrentProfileTypes = before.lCurrentProfileTypes;
    pReport->hrModifyState = before.hrModifyState;
    pReport->lModifyState = before.lModifyState;
    // Listed is firewall off: what the set asks for is a list that holds the
    // name exactly when the firewall is to be off.
    const bool fWanted = !fFirewallOn;
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
    {
        EXCLHOST_PROFILE_CHANGE& change = pReport->aProfiles[i];
        const CListSnapshot& listBefore = before.lists[i];
        if ((lWithin & change.lProfileType) == 0)
            continue; // the run was not to touch it: no change of its to tell
        if ((before.lCurrentProfileTypes & change.lProfileType) == 0)
        {
            change.dwChange = EXCLHOST_CHANGE_NOT_CURRENT;
            continue;
        }
        const HRESULT hrListAfter = !pAfter ? S_OK : FAILED(hrAfter) ? hrAfter : pAfter->lists[i].hrList;
        if (FAILED(listBefore.hrList) || FAILED(hrListAfter))
        {
            change.dwChange = EXCLHOST_CHANGE_NOT_READ;
            change.hrList = FAILED(listBefore.hrList) ? listBefore.hrList : hrListAfter;
            continue;
        }
        bool fListedBefore = false;
        HRESULT hr = Holds(listBefore, strName, &fListedBefore);
        if (FAILED(hr))
        {
            PutUnknown(hr, pReport);
            return hr;
        }
        if (fListedBefore == fWanted)
        {
            change.dwChange = EXCLHOST_CHANGE_ALREADY_SO;
            continue;
        }
        bool fListedAfter = !fWanted;
        if (pAfter)
        {
            hr = Holds(pAfter->lists[i], strName, &fListedAfter);
            if (FAILED(hr))
            {
                PutUnknown(hr, pReport);
                return hr;
            }
        }
        change.dwChange = (!pAfter || fListedAfter == fWanted) ? Changed(fFirewallOn) : EXCLHOST_CHANGE_NOT_WRITTEN;
    }
    return S_OK;
}
} // namespace SetReport
} // namespace ExclHostImpl
