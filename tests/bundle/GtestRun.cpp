/*
 * Runs a test program as a child process with its output sent to a log file, and turns such output
 * into counts and failure texts. The two public functions don't call each other: the caller reads
 * the log back and hands its text and the exit code to the counting one. That one walks the lines
 * once, remembering the test that is open between its RUN line and its result line. Totals are
 * taken from the summary lines and texts from the per-test lines, and the two are compared at the
 * end.
 */
#include "GtestRun.h"

#include <cstdlib>
#include <cstring>

#include "LastErrorResult.h"
#include "UniqueHandle.h"

namespace
{
// The blank after each tag is part of the prefix, so what follows it is the bare test name or
// count.
const char kRun[] = "[ RUN      ] ";
const char kFailed[] = "[  FAILED  ] ";
const char kPassedSummary[] = "[  PASSED  ] ";
const char kSkippedSummary[] = "[  SKIPPED ] ";

bool StartsWith(const std::string& str, const char* pszPrefix)
{
    return str.compare(0, strlen(pszPrefix), pszPrefix) == 0;
}

//! "<n> test" or "<n> tests" at the start of the text after a summary tag.
bool ParseTestCount(const std::string& strRest, unsigned* pc)
{
    // strtoul leaves pszEnd at the start when there is no number, which tells a per-test line such
    // as "Foo.Bar (3 ms)" from the summary's "2 tests, listed below:". *pc keeps its value when
    // the result is false.
    char* pszEnd = nullptr;
    const unsigned long ul = strtoul(strRest.c_str(), &pszEnd, 10);
    if (pszEnd == strRest.c_str() || strncmp(pszEnd, " test", 5) != 0)
        return false;
    *pc = static_cast<unsigned>(ul);
    return true;
}

//! GTEST_SKIP's reason from the output between RUN and SKIPPED: every line
//! but the "<file>(<line>): Skipped" that heads it, joined by blanks.
std::string SkipReason(const std::string& strText)
{
    std::string strReason;
    size_t ichStart = 0;
    while (ichStart < strText.size())
    {
        size_t ichEnd = strText.find('\n', ichStart);
        if (ichEnd == std::string::npos)
            ichEnd = strText.size();
        const std::string strLine = strText.substr(ichStart, ichEnd - ichStart);
        const char kHead[] = ": Skipped";
        // The size test comes first so that the subtraction can't wrap on a line shorter than the
        // head.
        const bool fHead = strLine.size() >= strlen(kHead) &&
                           strLine.compare(strLine.size() - strlen(kHead), strlen(kHead), kHead) == 0;
        if (!fHead && !strLine.empty())
            strReason.append(strReason.empty() ? "" : " ").append(strLine);
        ichStart = ichEnd + 1;
    }
    return strReason.empty() ? "no reason given" : strReason;
}

// Splits at '\n' and drops a '\r' before it: "a\r\n\r\nb" gives "a", "" and "b". Blank lines are
// kept, and a final newline adds no extra line.
std::vector<std::string> Lines(const std::string& strOutput)
{
    std::vector<std::string> lines;
    size_t ichStart = 0;
    while (ichStart < strOutput.size())
    {
        size_t ichEnd = strOutput.find('\n', ichStart);
        if (ichEnd == std::string::npos)
            ichEnd = strOutput.size();
        std::string strLine = strOutput.substr(ichStart, ichEnd - ichStart);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(strLine);
        ichStart = ichEnd + 1;
    }
    return lines;
}
} // namespace

CGtestCounts CountGtestOutput(const std::string& strProgram, const std::string& strOutput, DWORD dwExitCode)
{
    CGtestCounts counts;
    bool fSummary = false;
    std::string strCurrent;      // the test whose output is being collected
    std::string strCurrentText;  // its output so far
    for (const std::string& strLine : Lines(strOutput))
    {
        if (StartsWith(strLine, kRun))
        {
            strCurrent = strLine.substr(strlen(kRun));
            strCurrentText.clear();
            continue;
        }
        if (StartsWith(strLine, kFailed))
        {
            const std::string strRest = strLine.substr(strlen(kFailed));
            unsigned c = 0;
            // The summary's "N test(s), listed below:" line; the per-test
            // lines of the list that follows carry no time and were already
            // seen as each test ended.
            if (ParseTestCount(strRest, &c))
            {
                fSummary = true;
                counts.cFailed = c;
            }
            else if (!strCurrent.empty() && strRest.compare(0, strCurrent.size(), strCurrent) == 0)
            {
                // Only the name's length was compared, because the line goes on after the name,
                // for instance with " (5 ms)".
                std::string strFailure = strProgram;
                strFailure.append(": ").append(strCurrent).append("\n").append(strCurrentText);
                counts.failures.push_back(strFailure);
                // With no test open, the same name in the summary's list can't be recorded as a
                // second failure.
                strCurrent.clear();
            }
            continue;
        }
        if (StartsWith(strLine, kPassedSummary))
        {
            unsigned c = 0;
            if (ParseTestCount(strLine.substr(strlen(kPassedSummary)), &c))
            {
                fSummary = true;
                counts.cPassed = c;
            }
            continue;
        }
        if (StartsWith(strLine, kSkippedSummary))
        {
            // This tag heads both a per-test line and a summary line. The summary form sets the
            // count but not fSummary, which is left to the PASSED and FAILED totals.
            const std::string strRest = strLine.substr(strlen(kSkippedSummary));
            unsigned c = 0;
            if (ParseTestCount(strRest, &c))
                counts.cSkipped = c;
            else if (!strCurrent.empty() && strRest.compare(0, strCurrent.size(), strCurrent) == 0)
            {
                std::string strSkip = strProgram;
                strSkip.append(": ").append(strCurrent).append(": ").append(SkipReason(strCurrentText)).append("\n");
                counts.skips.push_back(strSkip);
            }
            strCurrent.clear();
            continue;
        }
        if (StartsWith(strLine, "[       OK ] "))
        {
            strCurrent.clear();
            continue;
        }
        // Output outside a test, such as the suite headers, is dropped.
        if (!strCurrent.empty())
            strCurrentText += strLine + "\n";
    }
    if (!fSummary)
    {
        // strCurrent is still set only when a RUN line had no result line after it, so it names
        // the test in which the program stopped.
        const std::string strText = strCurrent.empty() ? std::string() : " during " + strCurrent;
        counts.failures.push_back(strProgram + ": ended with exit code " + std::to_string(dwExitCode) +
                                  " before its summary" + strText + "\n" + strCurrentText);
        ++counts.cFailed;
    }
    else if (dwExitCode != 0 && counts.cFailed == 0)
    {
        // The summary was printed without a failure, yet the process reported one, as it can when
        // something goes wrong after the last test.
        counts.failures.push_back(strProgram + ": exit code " + std::to_string(dwExitCode) +
                                  " although no test failed\n");
        ++counts.cFailed;
    }
    else if (counts.failures.size() < counts.cFailed)
    {
        // With cFailed 3 and two texts collected this reports 1. The branch condition keeps the
        // unsigned difference above zero.
        counts.failures.push_back(strProgram + ": " + std::to_string(counts.cFailed - counts.failures.size()) +
                                  " failed test(s) whose output was not found; see its log\n");
    }
    return counts;
}

// *pdwExitCode is written only when the program ended within the time limit. The log can hold
// partial output even when a failure is returned.
HRESULT RunTestProgram(const std::wstring& strImage, const std::wstring& strArguments, const std::wstring& strDir,
                       const std::wstring& strLogPath, DWORD dwTimeoutMs, DWORD* pdwExitCode)
{
    // The handles must be inheritable themselves; the attribute list below only narrows which of
    // them are passed on.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    CUniqueFileHandle hLog(::CreateFileW(strLogPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hLog)
        return LastErrorResult();
    // Reading from NUL gives end of file at once, so a program that reads its input doesn't wait
    // for a console.
    CUniqueFileHandle hNul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof(si);
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = hNul.IsValid() ? hNul.Get() : nullptr;
    si.StartupInfo.hStdOutput = hLog.Get();
    si.StartupInfo.hStdError = hLog.Get();
    // Only the two standard handles pass to the program.
    HANDLE rghInherit[2] = {hLog.Get(), si.StartupInfo.hStdInput};
    const DWORD cInherit = si.StartupInfo.hStdInput ? 2 : 1;
    SIZE_T cbList = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &cbList); // sizes the list only
    std::vector<BYTE> list(cbList);
    auto* pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    if (!::InitializeProcThreadAttributeList(pList, 1, 0, &cbList))
        return LastErrorResult();
    // The list keeps a pointer to rghInherit and no copy, so the array has to live until the list
    // is deleted.
    if (!::UpdateProcThreadAttribute(pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, rghInherit,
                                     cInherit * sizeof(HANDLE), nullptr, nullptr))
    {
        // Saved first, since the clean-up call may change the thread's last error.
        const DWORD dwError = ::GetLastError();
        ::DeleteProcThreadAttributeList(pList);
        return Win32ErrorResult(dwError);
    }
    si.lpAttributeList = pList;
    // The quoted image path becomes argv[0], so blanks in the path don't shift the arguments.
    // CreateProcessW may write to this buffer, hence a non-const string.
    std::wstring strCommandLine = L"\"" + strImage + L"\" " + strArguments;
    PROCESS_INFORMATION pi{};
    const BOOL fStarted = ::CreateProcessW(strImage.c_str(), &strCommandLine[0], nullptr, nullptr, TRUE,
                                           EXTENDED_STARTUPINFO_PRESENT, nullptr, strDir.c_str(),
                                           &si.StartupInfo, &pi);
    const DWORD dwStartError = ::GetLastError();
    ::DeleteProcThreadAttributeList(pList);
    if (!fStarted)
        return Win32ErrorResult(dwStartError);
    CUniqueHandle hProcess(pi.hProcess);
    CUniqueHandle hThread(pi.hThread);
    if (::WaitForSingleObject(hProcess.Get(), dwTimeoutMs) != WAIT_OBJECT_0)
    {
        // The program is ours: end it, and wait (bounded) so that its log is whole.
        ::TerminateProcess(hProcess.Get(), ERROR_TIMEOUT);
        ::WaitForSingleObject(hProcess.Get(), 10000);
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    if (!::GetExitCodeProcess(hProcess.Get(), pdwExitCode))
        return LastErrorResult();
    return S_OK;
}
