#include "LineFile.h"

std::string FileLine(LPCWSTR pszLine)
{
    std::wstring strLine(pszLine);
    for (wchar_t& ch : strLine)
    {
        if (ch == L'\r' || ch == L'\n')
            ch = L' ';
    }
    std::string strUtf8;
    if (!strLine.empty())
    {
        const int cch = static_cast<int>(strLine.size());
        // Unpaired surrogates become U+FFFD rather than failing the line.
        const int cb = ::WideCharToMultiByte(CP_UTF8, 0, strLine.data(), cch, nullptr, 0, nullptr, nullptr);
        if (cb > 0)
        {
            strUtf8.resize(static_cast<size_t>(cb));
            ::WideCharToMultiByte(CP_UTF8, 0, strLine.data(), cch, &strUtf8[0], cb, nullptr, nullptr);
        }
    }
    strUtf8 += "\r\n";
    return strUtf8;
}

namespace
{
bool WriteAll(HANDLE hFile, const std::string& str)
{
    DWORD cbWritten = 0;
    return ::WriteFile(hFile, str.data(), static_cast<DWORD>(str.size()), &cbWritten, nullptr) &&
           cbWritten == str.size();
}
} // namespace

bool CLineLog::Open(const std::wstring& strPath)
{
    // Readers may look at it while the viewer writes.
    m_hFile.Reset(::CreateFileW(strPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_hFile.IsValid();
}

void CLineLog::Append(LPCWSTR pszLine)
{
    if (!m_hFile)
        return;
    // A failed write (disk full, say) cannot be shown anywhere better than the
    // list itself, which has the line: deliberately ignored.
    WriteAll(m_hFile.Get(), FileLine(pszLine));
}

bool SaveLines(const std::wstring& strPath, const std::vector<std::wstring>& lines)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return false;
    std::string strAll;
    for (const std::wstring& strLine : lines)
        strAll += FileLine(strLine.c_str());
    return WriteAll(hFile.Get(), strAll);
}
