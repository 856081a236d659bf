#include "PolicyListsRestorer.h"

#include <gtest/gtest.h>

#include "ListVariant.h"
#include "StandinRender.h"

HRESULT ReadListNames(INetFwPolicy2* pPolicy, long lProfile, std::vector<std::wstring>* pNames)
{
    CUniqueVariant var;
    HRESULT hr = pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(lProfile), var.Put());
    if (FAILED(hr))
        return hr;
    Standin::CList list;
    hr = Standin::ReadListVariant(var.Get(), &list);
    if (FAILED(hr))
        return hr;
    pNames->clear();
    for (const Standin::CEntry& entry : list.entries)
        pNames->push_back(entry.strValue);
    return S_OK;
}

CPolicyListsRestorer::CPolicyListsRestorer(INetFwPolicy2* pPolicy) : m_pPolicy(pPolicy)
{
    for (size_t i = 0; i < ARRAYSIZE(kProfiles) && SUCCEEDED(m_hr); ++i)
        m_hr = m_pPolicy->get_ExcludedInterfaces(static_cast<NET_FW_PROFILE_TYPE2>(kProfiles[i]), m_lists[i].Put());
}

CPolicyListsRestorer::~CPolicyListsRestorer()
{
    if (FAILED(m_hr))
        return;
    for (size_t i = 0; i < ARRAYSIZE(kProfiles); ++i)
    {
        const auto profile = static_cast<NET_FW_PROFILE_TYPE2>(kProfiles[i]);
        EXPECT_EQ(m_pPolicy->put_ExcludedInterfaces(profile, m_lists[i].Get()), S_OK)
            << "profile " << kProfiles[i] << "'s list could not be put back";
        CUniqueVariant after;
        EXPECT_EQ(m_pPolicy->get_ExcludedInterfaces(profile, after.Put()), S_OK);
        EXPECT_EQ(Standin::RenderVariant(after.Get()), Standin::RenderVariant(m_lists[i].Get()))
            << "profile " << kProfiles[i] << "'s list is not as it was";
    }
}
