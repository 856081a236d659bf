#include "BenchTable.h"

#include <cstdarg>
#include <cstdio>

namespace BenchTable
{
void Row(LPCWSTR pszBenchmark, LPCWSTR pszSubject, const std::wstring& strMedian,
         const std::wstring& strRange, const std::wstring& strRatio)
{
    wprintf(L"| %ls | %ls | %ls | %ls | %ls |\n", pszBenchmark, pszSubject, strMedian.c_str(),
            strRange.c_str(), strRatio.c_str());
    fflush(stdout);
}

std::wstring Format(LPCWSTR pszFormat, ...)
{
    WCHAR szText[512] = {};
    va_list args;
    va_start(args, pszFormat);
    _vsnwprintf(szText, 511, pszFormat, args);
    va_end(args);
    return szText;
}

void Note(LPCWSTR pszFormat, ...)
{
    WCHAR szText[512] = {};
    va_list args;
    va_start(args, pszFormat);
    _vsnwprintf(szText, 511, pszFormat, args);
    va_end(args);
    fwprintf(stderr, L"%ls\n", szText);
    fflush(stderr);
}
} // namespace BenchTable
