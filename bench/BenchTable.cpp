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

void Row(LPCWSTR pszBenchmark, LPCWSTR pszSubject, const CSamples& samples, int cDigits,
         const std::wstring& strAgainst)
{
    Row(pszBenchmark, pszSubject, Format(L"%.*f", cDigits, samples.Median()), Quartiles(samples, cDigits),
        strAgainst);
}

void PeakRow(LPCWSTR pszSubject, const CSamples& mib, const CSamples& baselineMiB, LPCWSTR pszBaseline,
             LPCWSTR pszRounds)
{
    Row(L"peak working set, MiB", pszSubject, mib, 1,
        Difference(PerRoundDifferences(mib, baselineMiB), L"MiB", 1, pszRounds) + L" vs " + pszBaseline);
}

void PeakBaselineRow(LPCWSTR pszSubject, const CSamples& mib)
{
    Row(L"peak working set, MiB", pszSubject, mib, 1, L"baseline");
}

std::wstring Quartiles(const CSamples& samples, int cDigits)
{
    return Format(L"%.*f - %.*f", cDigits, samples.Lower(), cDigits, samples.Upper());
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

std::wstring Ratio(const CSamples& perRound, int cDigits, LPCWSTR pszRounds)
{
    return Format(L"%.*fx (%.*fx - %.*fx over %u %s)", cDigits, perRound.Median(), cDigits, perRound.Min(), cDigits,
                  perRound.Max(), static_cast<unsigned>(perRound.Count()), pszRounds);
}

std::wstring Difference(const CSamples& perRound, LPCWSTR pszUnit, int cDigits, LPCWSTR pszRounds)
{
    return Format(L"%+.*f %s (%+.*f - %+.*f over %u %s)", cDigits, perRound.Median(), pszUnit, cDigits,
                  perRound.Min(), cDigits, perRound.Max(), static_cast<unsigned>(perRound.Count()), pszRounds);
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
