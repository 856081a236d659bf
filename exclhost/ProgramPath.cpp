#include "ProgramPath.h"

#include <vector>

#include "LastErrorResult.h"

namespace ExclHostImpl
{
namespace ProgramPath
{
HRESULT Full(LPCWSTR pszPath, std::wstring* pstrFull)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetFullPathNameW(pszPath, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (cch == 0)
            return LastErrorResult();
        if (cch < buffer.size())
        {
            pstrFull->assign(buffer.data(), cch);
            return S_OK;
        }
        buffer.resize(cch + 1);
    }
}

std::wstring FolderOf(const std::wstring& strFullPath)
{
    const size_t iSlash = strFullPath.find_last_of(L"\\/");
    if (iSlash == std::wstring::npos)
        return std::wstring();
    // "C:\exclset.exe": the folder is the root, which keeps its backslash.
    if (iSlash == 2 && strFullPath[1] == L':')
        return strFullPath.substr(0, 3);
    return strFullPath.substr(0, iSlash);
}

std::wstring Canonical(const std::wstring& strFolder)
{
    std::wstring str = strFolder;
    if (str.compare(0, 4, L"\\\\?\\") == 0 && str.compare(4, 4, L"UNC\\") != 0)
        str.erase(0, 4);
    // Short (8.3) spellings become long ones where the folder exists; where it
    // does not, the text stays as it is.
    const DWORD cchLong = ::GetLongPathNameW(str.c_str(), nullptr, 0);
    if (cchLong != 0)
    {
        std::vector<wchar_t> buffer(cchLong);
        const DWORD cch = ::GetLongPathNameW(str.c_str(), buffer.data(), cchLong);
        if (cch != 0 && cch < cchLong)
            str.assign(buffer.data(), cch);
    }
    while (str.size() > 3 && (str.back() == L'\\' || str.back() == L'/'))
        str.pop_back();
    for (wchar_t& ch : str)
    {
        if (ch == L'/')
            ch = L'\\';
    }
    if (!str.empty())
    {
        // File names compare without case; the invariant upper case is the fold
        // that does not depend on the user's locale.
        std::wstring strUpper(str.size(), L'\0');
        if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, str.c_str(), static_cast<int>(str.size()),
                            &strUpper[0], static_cast<int>(strUpper.size()), nullptr, nullptr, 0) ==
            static_cast<int>(str.size()))
            str = strUpper;
    }
    return str;
}
} // namespace ProgramPath
} // namespace ExclHostImpl
