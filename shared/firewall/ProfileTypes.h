#pragma once
// The firewall profiles as every part of the system names and walks them:
// the one table of profile bits, their names and the order of the walk.

#include <windows.h>
#include <netfw.h>

#include <cstddef>

struct CProfileType
{
    long lType;            //!< the NET_FW_PROFILE2_ bit
    const wchar_t* pszName; //!< as the tools show it
};

//! Every operation over the current profiles walks them in this order.
constexpr CProfileType g_ProfileTable[3] = {{NET_FW_PROFILE2_PUBLIC, L"public"},
                                            {NET_FW_PROFILE2_PRIVATE, L"private"},
                                            {NET_FW_PROFILE2_DOMAIN, L"domain"}};
constexpr size_t kProfileCount = sizeof(g_ProfileTable) / sizeof(g_ProfileTable[0]);

//! The bits of every profile there is.
constexpr long kAllProfiles = NET_FW_PROFILE2_PUBLIC | NET_FW_PROFILE2_PRIVATE | NET_FW_PROFILE2_DOMAIN;

//! The table's name of one profile bit; null for anything else.
constexpr const wchar_t* ProfileName(long lType)
{
    for (const CProfileType& profile : g_ProfileTable)
    {
        if (profile.lType == lType)
            return profile.pszName;
    }
    return nullptr;
}

//! Where lType stands in the walk, or kProfileCount when it is no profile bit.
constexpr size_t ProfileIndex(long lType)
{
    for (size_t i = 0; i < kProfileCount; ++i)
    {
        if (g_ProfileTable[i].lType == lType)
            return i;
    }
    return kProfileCount;
}

static_assert(g_ProfileTable[0].lType == 4 && g_ProfileTable[1].lType == 2 && g_ProfileTable[2].lType == 1,
              "public, private, domain: the order of every walk");
