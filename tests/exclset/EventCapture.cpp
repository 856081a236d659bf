#include "EventCapture.h"

#include <sstream>

#include "ChildProcess.h"
#include "Scratch.h"

namespace
{
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Wine's debugstr_w: L"..." with \\, \", \n, \r, \t and \XXXX (four hex
// digits) for everything outside printable ASCII.
bool Unquote(const std::string& str, std::wstring* pstr)
{
    if (str.size() < 3 || str.compare(0, 2, "L\"") != 0 || str.back() != '"')
        return false;
    pstr->clear();
    for (size_t i = 2; i + 1 < str.size(); ++i)
    {
        if (str[i] != '\\')
        {
            *pstr += static_cast<wchar_t>(static_cast<unsigned char>(str[i]));
            continue;
        }
        if (++i + 1 >= str.size())
            return false;
        switch (str[i])
        {
        case 'n':
            *pstr += L'\n';
            break;
        case 'r':
            *pstr += L'\r';
            break;
        case 't':
            *pstr += L'\t';
            break;
        case '\\':
        case '"':
            *pstr += static_cast<wchar_t>(str[i]);
            break;
        default:
        {
            unsigned uValue = 0;
            for (int j = 0; j < 4; ++j, ++i)
            {
                const int iDigit = i + 1 < str.size() ? HexDigit(str[i]) : -1;
                if (iDigit < 0)
                    return false;
                uValue = uValue * 16 + static_cast<unsigned>(iDigit);
            }
            --i;
            *pstr += static_cast<wchar_t>(uValue);
        }
        }
    }
    return true;
}
} // namespace

std::wstring WineStderrPath()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"EXCLFW_TEST_WINE_STDERR", szPath, _countof(szPath));
    return cch > 0 && cch < _countof(szPath) ? std::wstring(szPath, cch) : std::wstring();
}

CEventRun RunShowingEvents(CExclsetRun& run, const std::string& strNameBytes, const std::wstring& strCommandLine)
{
    CEventRun result;
    const std::wstring strStderr = WineStderrPath();
    std::string strBefore;
    if (strStderr.empty() || !ReadBytes(strStderr, &strBefore) || !run.WriteNameFile(strNameBytes))
        return result;
    // The heap's channels stay on, for the heap check that reads this output.
    CScopedEnvironment debug(L"WINEDEBUG", L"-all,+eventlog,fixme+advapi,err+heap,warn+heap");
    result.dwExit = run.Run(strCommandLine);
    std::string strAfter;
    if (!ReadBytes(strStderr, &strAfter) || strAfter.size() < strBefore.size())
        return result;
    result.strOutput = strAfter.substr(strBefore.size());

    std::istringstream lines(result.strOutput);
    std::string strLine;
    const std::string strIdLine = ":fixme:advapi:ReportEventW (";
    const std::string strStringLine = ":eventlog:ReportEventW ";
    while (std::getline(lines, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        size_t ich = strLine.find(strIdLine);
        if (ich != std::string::npos)
        {
            // (handle,type,category,id,...)
            std::istringstream fields(strLine.substr(ich + strIdLine.size()));
            std::string strField;
            CReportedEvent event;
            for (int i = 0; i < 4 && std::getline(fields, strField, ','); ++i)
                if (i == 3)
                    event.dwEventId = static_cast<DWORD>(std::stoul(strField, nullptr, 16));
            result.events.push_back(event);
            continue;
        }
        ich = strLine.find(strStringLine);
        if (ich != std::string::npos && !result.events.empty())
        {
            std::wstring str;
            if (!Unquote(strLine.substr(ich + strStringLine.size()), &str))
                str = L"<unreadable: " + std::wstring(strLine.begin(), strLine.end()) + L">";
            result.events.back().strings.push_back(str);
        }
    }
    return result;
}
