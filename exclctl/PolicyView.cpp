#include "PolicyView.h"

#include <memory>

namespace
{
struct CPolicyFree
{
    void operator()(EXCLHOST_POLICY* pPolicy) const { ExclHostFreePolicy(pPolicy); }
};
} // namespace

const wchar_t* ProfileWord(long lType)
{
    switch (lType)
    {
    case EXCLHOST_PROFILE_PUBLIC: return L"public";
    case EXCLHOST_PROFILE_PRIVATE: return L"private";
    case EXCLHOST_PROFILE_DOMAIN: return L"domain";
    default: return L"unknown";
    }
}

CPolicyView ReadPolicy()
{
    CPolicyView view;
    const long kWalk[EXCLHOST_PROFILE_COUNT] = {EXCLHOST_PROFILE_PUBLIC, EXCLHOST_PROFILE_PRIVATE,
                                                EXCLHOST_PROFILE_DOMAIN};
    for (int i = 0; i < EXCLHOST_PROFILE_COUNT; ++i)
    {
        view.profiles[i].lType = kWalk[i];
        view.profiles[i].pszName = ProfileWord(kWalk[i]);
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
