#include "BenchArgs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>

bool CountArgument(int argc, wchar_t** argv, int iArg, int nDefault, int nMin, int* pnCount)
{
    if (iArg >= argc)
    {
        *pnCount = nDefault;
        return true;
    }
    const wchar_t* pszArg = argv[iArg];
    // wcstol alone would take a sign, blanks and a trailing rest.
    for (const wchar_t* pch = pszArg; *pch; ++pch)
    {
        if (!iswdigit(*pch))
            return false;
    }
    errno = 0;
    wchar_t* pszEnd = nullptr;
    const long lCount = wcstol(pszArg, &pszEnd, 10);
    if (pszEnd == pszArg || errno == ERANGE || lCount > INT_MAX || lCount < nMin)
        return false;
    *pnCount = static_cast<int>(lCount);
    return true;
}

int UsageError(LPCWSTR pszUsage)
{
    fwprintf(stderr, L"usage: %ls\n", pszUsage);
    return 2;
}
