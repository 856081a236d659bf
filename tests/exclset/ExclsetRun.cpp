#include "ExclsetRun.h"

#include <gtest/gtest.h>

#include "TestPaths.h"

namespace
{
std::wstring StateFileIn(const CScratchDir& scratch)
{
    const std::wstring strDir = scratch.File(L"firewall");
    ::CreateDirectoryW(strDir.c_str(), nullptr);
    return strDir + L"\\state";
}
} // namespace

CExclsetRun::CExclsetRun(const std::wstring& strProgramSubdir, const std::wstring& strProgramName)
    : m_strProgramDir(strProgramSubdir.empty() ? m_scratch.Path() : m_scratch.File(strProgramSubdir)),
      m_strProgramName(strProgramName),
      m_strStatePath(StateFileIn(m_scratch)),
      m_stateVariable(Standin::kStateVariable, m_strStatePath.c_str())
{
    if (!strProgramSubdir.empty())
    {
        EXPECT_TRUE(::CreateDirectoryW(m_strProgramDir.c_str(), nullptr)) << ::GetLastError();
    }
    EXPECT_TRUE(CopyProgram(kExclsetPath, ProgramPath())) << ::GetLastError();
    EXPECT_EQ(Standin::Reset(m_strStatePath), S_OK);
}

void CExclsetRun::SetState(const Standin::CState& state)
{
    EXPECT_EQ(Standin::Save(m_strStatePath, state), S_OK);
}

Standin::CState CExclsetRun::State() const
{
    Standin::CState state;
    EXPECT_EQ(Standin::Load(m_strStatePath, &state), S_OK);
    return state;
}

std::vector<std::wstring> CExclsetRun::Log() const
{
    std::vector<std::wstring> lines;
    EXPECT_EQ(Standin::ReadLog(m_strStatePath, &lines), S_OK);
    return lines;
}

bool CExclsetRun::WriteNameFile(const std::string& strBytes) const
{
    return WriteBytes(NameFilePath(), strBytes);
}

bool CExclsetRun::Start(const std::wstring& strCommandLine)
{
    // Started from the scratch root, so that only the program's own folder
    // can be where the name file is found.
    return m_child.Start(ProgramPath(), strCommandLine, StartDir());
}

DWORD CExclsetRun::Run(const std::wstring& strCommandLine)
{
    if (!Start(strCommandLine))
    {
        ADD_FAILURE() << "cannot start the set tool, error " << ::GetLastError();
        return kNoExit;
    }
    return m_child.Wait();
}
