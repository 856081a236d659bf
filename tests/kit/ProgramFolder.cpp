#include "ProgramFolder.h"

#include <gtest/gtest.h>

CProgramFolder::CProgramFolder(EStandinMode mode) : m_standin(MakeStateFile(m_scratch), mode)
{
}

std::wstring CProgramFolder::MakeStateFile(const CScratchDir& scratch)
{
    const std::wstring strDir = scratch.File(kStateDir);
    EXPECT_TRUE(::CreateDirectoryW(strDir.c_str(), nullptr)) << "state folder, error " << ::GetLastError();
    return strDir + L"\\state";
}

std::wstring CProgramFolder::AddProgram(const std::wstring& strFrom, const std::wstring& strName,
                                        const std::wstring& strSubdir) const
{
    std::wstring strDir = m_scratch.Path();
    if (!strSubdir.empty())
    {
        strDir = m_scratch.File(strSubdir);
        // Made once per subfolder: a second program may go beside the first.
        if (!::CreateDirectoryW(strDir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            ADD_FAILURE() << "program folder " << testing::PrintToString(strDir) << ", error " << ::GetLastError();
    }
    const std::wstring strOwnName = strFrom.substr(strFrom.find_last_of(L"\\/") + 1);
    std::wstring strTo = strDir + L"\\" + (strName.empty() ? strOwnName : strName);
    EXPECT_TRUE(CopyProgram(strFrom, strTo)) << "copy to " << testing::PrintToString(strTo) << ", error "
                                             << ::GetLastError();
    return strTo;
}
