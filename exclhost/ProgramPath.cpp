#include "ProgramPath.h"

#include <vector>

namespace ProgramPath
{
HRESULT Full(LPCWSTR pszPath, std::wstring* pstrFull)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetFullPathNameW(pszPath, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (cch == 0)
            return HRESULT_FROM_WIN32(::GetLastError());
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
} // namespace ProgramPath
