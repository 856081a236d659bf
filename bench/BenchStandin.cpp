#include "BenchStandin.h"

#include "BenchPaths.h"
#include "StandinEnvironment.h"
#include "StandinState.h"

namespace BenchStandin
{
std::wstring ScratchDir(LPCWSTR pszName)
{
    const std::wstring strRoot = std::wstring(kBenchDir) + L"\\scratch";
    std::wstring strDir = strRoot + L"\\" + pszName;
    // Either may exist from an earlier run; a real failure shows at first use.
    ::CreateDirectoryW(strRoot.c_str(), nullptr);
    ::CreateDirectoryW(strDir.c_str(), nullptr);
    return strDir;
}

HRESULT WriteState(const std::wstring& strPath, long lMask, const std::vector<std::wstring>& names)
{
    Standin::CState state;
    state.lMask = lMask;
    for (long lProfile : Standin::kProfiles)
    {
        if (lMask & lProfile)
            state.ListOf(lProfile) = Standin::Names(names);
    }
    return Standin::Save(strPath, state);
}

void UseState(const std::wstring& strPath, bool fMemory)
{
    // Setting a variable fails only when the environment is out of memory.
    ::SetEnvironmentVariableW(Standin::kStateVariable, strPath.c_str());
    ::SetEnvironmentVariableW(Standin::kMemoryVariable, fMemory ? L"1" : nullptr);
}

std::vector<std::wstring> Names(LPCWSTR pszStem, size_t cNames)
{
    std::vector<std::wstring> names;
    names.reserve(cNames);
    for (size_t i = 0; i < cNames; ++i)
        names.push_back(std::wstring(pszStem) + L" " + std::to_wstring(i));
    return names;
}
} // namespace BenchStandin
