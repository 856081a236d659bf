#include "ProbeRun.h"

#include <gtest/gtest.h>

#include "QueryPipeProtocol.h"
#include "TestPaths.h"

CProbeRun::CProbeRun(EStandinMode mode) : m_folder(mode)
{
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
