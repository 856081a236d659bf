#include "PolicyView.h"

#include <memory>

#include "ProfileTypes.h"

namespace
{
struct CPolicyFree
{
    void operator()(EXCLHOST_POLICY* pPolicy) const { ExclHostFreePolicy(pPolicy); }
};
} // namespace

static_assert(kProfileCount == EXCLHOST_PROFILE_COUNT, "the interface's profiles are the table's");

const wchar_t* ProfileWord(long lType)
{
    const wchar_t* pszName = ProfileName(lType);
    return pszName ? pszName : L"unknown";
}

CPolicyView ReadPolicy()
{
    CPolicyView view;
    for (size_t i = 0; i < kProfileCount; ++i)
    {
        view.profiles[i].lType = g_ProfileTable[i].lType;
        view.profiles[i].pszName = g_ProfileTable[i].pszName;
    }
    EXCLHOST_POLICY* pRaw = nullptr;
    view.hr = ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, &pRaw);
    const std::unique_ptr<EXCLHOST_POLICY, CPolicyFree> pPolicy(pRaw);
    if (FAILED(view.hr) || !pPolicy)
        return view;
    // S_FALSE is a list that could not be read: each list says which.
    view.hr = S_OK;
    view.lMask = pPolicy->lCurrentProfileTypes;
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
    {
        const EXCLHOST_PROFILE_LIST& list = pPolicy->aProfiles[i];
        CProfileView& profile = view.profiles[i];
        profile.lType = list.lProfileType;
        profile.pszName = ProfileWord(list.lProfileType);
        profile.hrList = list.hrList;
        for (DWORD j = 0; j < list.cEntries; ++j)
        {
            CEntryView entry;
            entry.vt = list.pEntries[j].wVarType;
            if (list.pEntries[j].pszName)
                entry.strName.assign(list.pEntries[j].pszName, list.pEntries[j].cchName);
            profile.entries.push_back(entry);
        }
    }
    // A library older than 1.1 has no modify state: it was not read.
    if (pPolicy->cbSize >= sizeof(EXCLHOST_POLICY))
    {
        view.modifyState.hr = pPolicy->hrModifyState;
        view.modifyState.lState = pPolicy->lModifyState;
    }
    else
    {
        view.modifyState.hr = E_NOTIMPL;
    }
    return view;
}
