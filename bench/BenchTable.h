#pragma once
// The bench's one output: rows of a Markdown table, one table per driver,
// under the header that scripts/bench prints above each and writes with them
// into bench/README.md.
//
//   | Benchmark | Subject | Median | Q1 - Q3 | Against the baseline |
//
// A figure against the baseline is the median of its per-round values, with
// their whole range beside it: "1.03x (0.97x - 1.12x over 11 rounds)". A range
// that holds 1.00x says the difference is within the machine's noise.

#include <windows.h>

#include <string>

#include "BenchStats.h"

namespace BenchTable
{
void Row(LPCWSTR pszBenchmark, LPCWSTR pszSubject, const std::wstring& strMedian,
         const std::wstring& strRange, const std::wstring& strRatio);

//! The usual row: the subject's median and Q1 - Q3 with cDigits decimals, and
//! its figure against the baseline ("baseline" on the baseline's own row).
void Row(LPCWSTR pszBenchmark, LPCWSTR pszSubject, const CSamples& samples, int cDigits,
         const std::wstring& strAgainst);

//! "peak working set, MiB" of a subject, against the baseline's peaks
//! (pszBaseline) round by round; pszRounds names a round ("starts").
void PeakRow(LPCWSTR pszSubject, const CSamples& mib, const CSamples& baselineMiB, LPCWSTR pszBaseline,
             LPCWSTR pszRounds = L"rounds");
//! The same row for the baseline itself.
void PeakBaselineRow(LPCWSTR pszSubject, const CSamples& mib);

//! "<Q1> - <Q3>" with cDigits decimals.
std::wstring Quartiles(const CSamples& samples, int cDigits);

//! "<median>x (<min>x - <max>x over <n> <rounds>)" of per-round ratios
//! (PerRoundRatios), with cDigits decimals; pszRounds names a round ("starts").
std::wstring Ratio(const CSamples& perRound, int cDigits = 2, LPCWSTR pszRounds = L"rounds");

//! The same for per-round differences (PerRoundDifferences), signed, in pszUnit.
std::wstring Difference(const CSamples& perRound, LPCWSTR pszUnit, int cDigits = 1,
                        LPCWSTR pszRounds = L"rounds");

//! printf-style with the platform's wide meaning (%s takes a wide string).
std::wstring Format(LPCWSTR pszFormat, ...);

//! A note on stderr: progress and failures, never part of the table.
void Note(LPCWSTR pszFormat, ...);
} // namespace BenchTable
