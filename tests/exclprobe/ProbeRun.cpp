#include "ProbeRun.h"

#include <gtest/gtest.h>

#include "QueryPipeProtocol.h"
#include "StandinEnvironment.h"
#include "TestPaths.h"

CProbeRun::CProbeRun(bool fMemoryState)
    : m_strStatePath(m_scratch.File(L"firewall.state")),
      m_stateVariable(Standin::kStateVariable, m_strStatePath.c_str()),
      m_memoryVariable(Standin::kMemoryVariable, fMemoryState ? L"1" : nullptr)
{
    EXPECT_EQ(Standin::Reset(m_strStatePath), S_OK);
}

void CProbeRun::SetState(const Standin::CState& state)
{
    EXPECT_EQ(Standin::Save(m_strStatePath, state), S_OK);
}

std::vector<std::wstring> CProbeRun::Log() const
{
    std::vector<std::wstring> lines;
    EXPECT_EQ(Standin::ReadLog(m_strStatePath, &lines), S_OK);
    return lines;
}

bool CProbeRun::Start()
{
    if (!m_child.Start(kExclprobePath, L"exclprobe.exe"))
    {
        ADD_FAILURE() << "cannot start the query server, error " << ::GetLastError();
        return false;
    }
    const ULONGLONG ullDeadline = ::GetTickCount64() + kStartTimeoutMs;
    while (::GetTickCount64() < ullDeadline)
    {
        if (::WaitNamedPipeW(QueryPipe::kName, 20))
            return true;
        if (::WaitForSingleObject(m_child.Handle(), 10) == WAIT_OBJECT_0)
        {
            ADD_FAILURE() << "the query server ended before its pipe was there, status "
                          << m_child.Wait(0);
            return false;
        }
    }
    ADD_FAILURE() << "the query server's pipe did not appear";
    return false;
}

DWORD CProbeRun::RunAnother()
{
    CChildProcess another;
    if (!another.Start(kExclprobePath, L"exclprobe.exe"))
    {
        ADD_FAILURE() << "cannot start a second query server, error " << ::GetLastError();
        return kNoExit;
    }
    return another.Wait(kExitTimeoutMs);
}

bool QueryPipeExists()
{
    return ::WaitNamedPipeW(QueryPipe::kName, 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND;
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
