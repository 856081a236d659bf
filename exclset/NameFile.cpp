#include "NameFile.h"

#include "ComHolders.h"
#include "LastErrorResult.h"

#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace NameFile
{
namespace
{
using NameFileProtocol::kFileName;
using NameFileProtocol::kFileNameChars;

//! Where the program's file name begins in the module path, when the name
//! file's path can take its place.
EPath ProgramNameIn(DWORD cchModule, WCHAR (&szPath)[kPathChars], WCHAR** ppszProgramName)
{
    if (cchModule == 0)
        return EPath::None; // unreadable: as if there were no file
    if (cchModule >= kPathChars)
        return EPath::TooLong; // truncated: no path of ours (and may lack its NUL)
    WCHAR* pszSlash = wcsrchr(szPath, L'\\');
    if (!pszSlash)
        return EPath::None; // no folder to look in
    if (static_cast<size_t>(pszSlash - szPath) + 1 + kFileNameChars > kPathChars - 1)
        return EPath::TooLong;
    *ppszProgramName = pszSlash + 1;
    return EPath::Built;
}
} // namespace

EPath BuildPath(WCHAR (&szPath)[kPathChars])
{
    wmemset(szPath, L'\0', kPathChars);
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, static_cast<DWORD>(kPathChars));
    return PathFromModulePath(cch, szPath);
}

EPath PathFromModulePath(DWORD cchModule, WCHAR (&szPath)[kPathChars])
{
    WCHAR* pszProgramName = nullptr;
    const EPath result = ProgramNameIn(cchModule, szPath, &pszProgramName);
    if (result == EPath::Built)
        wmemcpy(pszProgramName, kFileName, kFileNameChars + 1);
    else
        wmemset(szPath, L'\0', kPathChars);
    return result;
}

void Consume(LPCWSTR pszPath, char (&szName)[kNameBytes])
{
    memset(szName, 0, kNameBytes);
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
    const int cchWithNul = ::MultiByteToWideChar(NameFileProtocol::kCodePage, 0, szName, -1, nullptr, 0);
    if (cchWithNul <= 0)
        return LastErrorResult();

    CUniqueBstr bstrName(::SysAllocStringLen(nullptr, static_cast<UINT>(cchWithNul - 1)));
    if (!bstrName.Get())
        return E_OUTOFMEMORY;
    if (::MultiByteToWideChar(NameFileProtocol::kCodePage, 0, szName, -1, bstrName.Get(), cchWithNul) != cchWithNul)
        return LastErrorResult();
    *pbstrName = bstrName.Release();
    return S_OK;
}
} // namespace NameFile
