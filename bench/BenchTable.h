#pragma once
// The bench's one output: rows of a Markdown table that scripts/bench prints
// under a single header, so that the result can go into the README as it is.
//
//   | Benchmark | Subject | Median | Q1 - Q3 | Against baseline |

#include <windows.h>

#include <string>

namespace BenchTable
{
void Row(LPCWSTR pszBenchmark, LPCWSTR pszSubject, const std::wstring& strMedian,
         const std::wstring& strRange, const std::wstring& strRatio);

//! printf-style with the platform's wide meaning (%s takes a wide string).
std::wstring Format(LPCWSTR pszFormat, ...);

//! A note on stderr: progress and failures, never part of the table.
void Note(LPCWSTR pszFormat, ...);
} // namespace BenchTable
