#include "LineFile.h"

#include "LineText.h"
#include "TextUtf8.h"

std::string FileLine(const std::wstring& strLine)
{
    return Utf8(VisibleLine(strLine)) + "\r\n";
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

void CLineLog::Append(const std::wstring& strLine)
{
    if (!m_hFile)
        return;
    // A failed write (disk full, say) cannot be shown anywhere better than the
    // list itself, which has the line: deliberately ignored.
    WriteAll(m_hFile.Get(), FileLine(strLine));
}

bool SaveLines(const std::wstring& strPath, const std::vector<std::wstring>& lines)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return false;
    std::string strAll;
    for (const std::wstring& strLine : lines)
        strAll += FileLine(strLine);
    return WriteAll(hFile.Get(), strAll);
}
