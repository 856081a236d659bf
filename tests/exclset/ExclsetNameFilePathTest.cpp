// Where the name file is looked for, from the module path as the platform
// hands it over: every outcome, and the limits of the 255-character buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "NameFile.h"

namespace
{
struct CModulePathCase
{
    const char* pszWhat;
    std::wstring strModule; // what GetModuleFileNameW put into the buffer
    DWORD cchModule;        // and what it returned
    NameFile::EPath expected;
    std::wstring strNameFile; // the path built, when there is one
};

std::wstring Folder(size_t cch)
{
    std::wstring str = L"C:\\";
    str.resize(cch, L'f');
    return str;
}

DWORD Cch(const std::wstring& str)
{
    return static_cast<DWORD>(str.size());
}

// "\connect name.dat" adds 17 characters to a folder; 254 fit.
const std::wstring kFolder237 = Folder(237);
const std::wstring kFolder238 = Folder(238);
const std::wstring kLongFileName = L"C:\\d\\" + std::wstring(245, L'x') + L".exe"; // 254 characters
const std::wstring kCutPath(255, L'y'); // a truncated path: the buffer full, no NUL

const CModulePathCase kCases[] = {
    {"unreadable", L"", 0, NameFile::EPath::None, L""},
    {"no folder", L"exclset.exe", 11, NameFile::EPath::None, L""},
    {"a usual path", L"C:\\app\\exclset.exe", 18, NameFile::EPath::Built, L"C:\\app\\connect name.dat"},
    {"name file path of 254", kFolder237 + L"\\exclset.exe", Cch(kFolder237) + 12, NameFile::EPath::Built,
     kFolder237 + L"\\connect name.dat"},
    {"name file path of 255", kFolder238 + L"\\exclset.exe", Cch(kFolder238) + 12, NameFile::EPath::TooLong, L""},
    {"program path of 254 in a short folder", kLongFileName, Cch(kLongFileName), NameFile::EPath::Built,
     L"C:\\d\\connect name.dat"},
    {"program path cut at the buffer's size", kCutPath, 255, NameFile::EPath::TooLong, L""},
    {"program path cut in a short folder", L"C:\\d\\" + std::wstring(250, L'x'), 255, NameFile::EPath::TooLong, L""},
};
} // namespace

TEST(ExclsetNameFilePathTest, TheModulePathGivesOnePathOrNoneOrTooLong)
{
    for (const CModulePathCase& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        WCHAR szPath[NameFile::kPathChars];
        wmemset(szPath, L'\0', NameFile::kPathChars);
        ASSERT_LE(c.strModule.size(), NameFile::kPathChars);
        std::copy(c.strModule.begin(), c.strModule.end(), szPath); // no NUL when it is full
        EXPECT_EQ(NameFile::PathFromModulePath(c.cchModule, szPath), c.expected);
        EXPECT_EQ(std::wstring(szPath, wcsnlen(szPath, NameFile::kPathChars)), c.strNameFile);
        if (c.expected != NameFile::EPath::Built)
        {
            // Nothing left behind that could be taken for a path.
            for (WCHAR ch : szPath)
                ASSERT_EQ(ch, L'\0');
        }
    }
}
