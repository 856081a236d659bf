#pragma once
// The stand-in state the bench measures against: names in no list the bench
// queries, the same in every profile of a mask.

#include <string>
#include <vector>

#include "ProfileTypes.h"
#include "StandinState.h"

//! cNames distinct names "<pszStem> <n>", none equal to any name the bench queries.
inline std::vector<std::wstring> BenchNames(const wchar_t* pszStem, size_t cNames)
{
    std::vector<std::wstring> names;
    names.reserve(cNames);
    for (size_t i = 0; i < cNames; ++i)
        names.push_back(std::wstring(pszStem) + L" " + std::to_wstring(i));
    return names;
}

//! A state with this mask and, in every profile of the mask, these names (an
//! array even when there are none); the other profiles VT_EMPTY. No faults.
inline Standin::CState BenchState(long lMask, const std::vector<std::wstring>& names)
{
    Standin::CState state;
    state.lMask = lMask;
    for (const CProfileType& profile : g_ProfileTable)
    {
        if (lMask & profile.lType)
            state.ListOf(profile.lType) = Standin::Names(names);
    }
    return state;
}
