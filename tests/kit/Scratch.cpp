#include "Scratch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
std::wstring Widen(const char* psz)
{
    std::wstring str;
    for (; *psz; ++psz)
        str.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*psz)));
    return str;
}

void RemoveTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = ::FindFirstFileW((strDir + L"\\*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring strName = fd.cFileName;
            if (strName == L"." || strName == L"..")
                continue;
            const std::wstring strChild = strDir + L"\\" + strName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strChild);
            else
            {
                ::SetFileAttributesW(strChild.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(strChild.c_str());
            }
        } while (::FindNextFileW(hFind, &fd));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strDir.c_str());
}
} // namespace

CScratchDir::CScratchDir()
{
    constexpr size_t kCountWidth = 6;
    static std::atomic<unsigned> s_cDirs{0};
    std::wstring strTest = L"test";
    if (const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info())
        strTest = Widen(pInfo->test_suite_name()) + L"." + Widen(pInfo->name());
    for (wchar_t& ch : strTest)
    {
        if (!iswalnum(ch) && ch != L'.' && ch != L'_' && ch != L'-')
            ch = L'_';
    }
    // The count has one width, so that every folder of a test has a path of
    // one length: tests that make a path of an exact length rely on it.
    std::wstring strCount = std::to_wstring(s_cDirs++);
    if (strCount.size() < kCountWidth)
        strCount.insert(0, kCountWidth - strCount.size(), L'0');
    m_strPath = std::wstring(kScratchRoot) + L"\\" + strTest + L"-" +
                std::to_wstring(::GetCurrentProcessId()) + L"-" + strCount;
    RemoveTree(m_strPath);
    if (!::CreateDirectoryW(m_strPath.c_str(), nullptr))
        ADD_FAILURE() << "cannot create scratch folder, error " << ::GetLastError();
}

CScratchDir::~CScratchDir()
{
    RemoveTree(m_strPath);
}

bool WriteBytes(const std::wstring& strPath, const std::string& strBytes)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return false;
    DWORD cbWritten = 0;
    return ::WriteFile(hFile.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()), &cbWritten,
                       nullptr) &&
           cbWritten == strBytes.size();
}

bool ReadBytes(const std::wstring& strPath, std::string* pstrBytes)
{
    pstrBytes->clear();
    // Shared for writing too: a file that another program keeps open for
    // writing (a viewer's log) reads as it stands.
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return false;
    char buf[4096];
    DWORD cbRead = 0;
    while (::ReadFile(hFile.Get(), buf, sizeof(buf), &cbRead, nullptr) && cbRead)
        pstrBytes->append(buf, cbRead);
    return true;
}

bool FileExists(const std::wstring& strPath)
{
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CopyProgram(const std::wstring& strFrom, const std::wstring& strTo)
{
    return ::CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE) != FALSE;
}
