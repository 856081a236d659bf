#include "StandinScratch.h"

#include <gtest/gtest.h>

#include "StandinEnvironment.h"

CStandinScratch::CStandinScratch(const std::wstring& strStatePath, EStandinMode mode)
    : m_strPath(strStatePath),
      m_stateVariable(Standin::kStateVariable, m_strPath.c_str()),
      m_memoryVariable(Standin::kMemoryVariable, mode == EStandinMode::Memory ? L"1" : nullptr)
{
    EXPECT_EQ(Standin::Reset(m_strPath), S_OK) << "stand-in state " << testing::PrintToString(m_strPath);
}

void CStandinScratch::SetState(const Standin::CState& state) const
{
    EXPECT_EQ(Standin::Save(m_strPath, state), S_OK);
}

Standin::CState CStandinScratch::State() const
{
    Standin::CState state;
    EXPECT_EQ(Standin::Load(m_strPath, &state), S_OK);
    return state;
}

std::vector<std::wstring> CStandinScratch::Log() const
{
    std::vector<std::wstring> lines;
    EXPECT_EQ(Standin::ReadLog(m_strPath, &lines), S_OK);
    return lines;
}

void CStandinScratch::ClearLog() const
{
    EXPECT_EQ(Standin::ClearLog(m_strPath), S_OK);
}

CStandinHold::CStandinHold(const CStandinScratch& standin)
    : m_path(standin.Path()), m_pLock(new Standin::CStateLock(m_path))
{
    EXPECT_EQ(m_pLock->Acquire(), S_OK) << "stand-in lock " << testing::PrintToString(m_path.Path());
}

size_t CountLines(const std::vector<std::wstring>& lines, const std::wstring& strPrefix)
{
    size_t c = 0;
    for (const std::wstring& strLine : lines)
    {
        if (strLine.compare(0, strPrefix.size(), strPrefix) == 0)
            ++c;
    }
    return c;
}
