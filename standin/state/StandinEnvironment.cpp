#include "StandinEnvironment.h"

#include <windows.h>

#include <vector>

#include "StandinState.h"

namespace Standin
{
namespace
{
// The Win32 environment, not the C runtime's copy: the DLL has its own static
// runtime, which would not see a test's SetEnvironmentVariableW.
bool ReadVariable(const wchar_t* pszName, std::wstring* pstrValue)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetEnvironmentVariableW(pszName, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (!cch)
            return false;
        if (cch < buffer.size())
        {
            pstrValue->assign(buffer.data(), cch);
            return true;
        }
        buffer.resize(cch);
    }
}
} // namespace

std::wstring StatePathFromEnvironment()
{
    std::wstring strPath;
    if (!ReadVariable(kStateVariable, &strPath) || strPath.empty())
        strPath = kDefaultStatePath;
    return strPath;
}

bool MemoryModeFromEnvironment()
{
    std::wstring strValue;
    return ReadVariable(kMemoryVariable, &strValue) && strValue == L"1";
}

bool AgileFromEnvironment()
{
    std::wstring strValue;
    return ReadVariable(kAgileVariable, &strValue) && strValue == L"1";
}

bool UnmarshalableFromEnvironment()
{
    std::wstring strValue;
    return ReadVariable(kUnmarshalableVariable, &strValue) && strValue == L"1";
}
} // namespace Standin
