#include "NameFile.h"

#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace NameFile
{
namespace
{
const WCHAR kFileName[] = L"connect name.dat";
constexpr size_t kFileNameChars = (sizeof(kFileName) / sizeof(WCHAR)) - 1;
} // namespace

bool BuildPath(WCHAR (&szPath)[kPathChars])
{
    wmemset(szPath, L'\0', kPathChars);
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, static_cast<DWORD>(kPathChars));
    if (cch == 0)
    {
        // Unreadable: behave as if there were no file.
        wmemset(szPath, L'\0', kPathChars);
        return true;
    }
    // A truncated path is no path of ours (and may lack its NUL).
    if (cch >= kPathChars)
        return false;

    WCHAR* pszSlash = wcsrchr(szPath, L'\\');
    if (!pszSlash)
    {
        szPath[0] = L'\0';
        return true;
    }
    const size_t cchDir = static_cast<size_t>(pszSlash - szPath) + 1;
    if (cchDir + kFileNameChars > kPathChars - 1)
        return false;
    wmemcpy(pszSlash + 1, kFileName, kFileNameChars + 1);
    return true;
}

void Consume(LPCWSTR pszPath, char (&szName)[kNameBytes])
{
    memset(szName, 0, kNameBytes);
    if (!pszPath[0])
        return;
    FILE* pFile = _wfopen(pszPath, L"r+t");
    if (!pFile)
        return;
    // A short or failed read leaves what was read; the file is consumed either way.
    if (!fgets(szName, static_cast<int>(kNameBytes), pFile))
        szName[0] = '\0';
    fclose(pFile);
    ::DeleteFileW(pszPath); // a file that cannot be deleted stays; nothing to report
}

HRESULT ToBstr(const char (&szName)[kNameBytes], BSTR* pbstrName)
{
    *pbstrName = nullptr;
    // The buffer always ends in a zero byte, so -1 stops inside it.
    const int cchWithNul = ::MultiByteToWideChar(CP_ACP, 0, szName, -1, nullptr, 0);
    if (cchWithNul <= 0)
        return HRESULT_FROM_WIN32(::GetLastError());

    BSTR bstrName = ::SysAllocStringLen(nullptr, static_cast<UINT>(cchWithNul - 1));
    if (!bstrName)
        return E_OUTOFMEMORY;
    if (::MultiByteToWideChar(CP_ACP, 0, szName, -1, bstrName, cchWithNul) != cchWithNul)
    {
        const HRESULT hr = HRESULT_FROM_WIN32(::GetLastError());
        ::SysFreeString(bstrName);
        return FAILED(hr) ? hr : E_FAIL;
    }
    *pbstrName = bstrName;
    return S_OK;
}
} // namespace NameFile
