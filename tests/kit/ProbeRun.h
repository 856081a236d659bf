#pragma once
// One run of the query server that the test starts itself, as the host starts
// it (exclprobe.exe as its whole command line), to watch the run and its exit
// status: a stand-in state of the run's own (a CProgramFolder's, with no
// copy: the server runs from the test programs' folder), and the wait for its
// pipe. The child is ended if it outlives the holder. A test then asks
// through a CHostSession (as the host asks) or a CRawQueryPipe (what no host
// sends).

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ProgramFolder.h"

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;

class CProbeRun
{
public:
    //! EStandinMode::Memory: the stand-in loads its state once and logs nothing (fast).
    explicit CProbeRun(EStandinMode mode = EStandinMode::File);

    void SetState(const Standin::CState& state) const { m_folder.SetState(state); }
    std::vector<std::wstring> Log() const { return m_folder.Log(); }

    //! Starts the server and waits until its pipe can be opened.
    bool Start();
    //! Another copy while this one runs; its exit status, kNoExit if it stays.
    DWORD RunAnother();
    //! The first copy's exit status, kNoExit if it does not end in time.
    DWORD WaitExit(DWORD dwTimeoutMs = kExitTimeoutMs) { return m_child.Wait(dwTimeoutMs); }
    CChildProcess& Child() { return m_child; }

private:
    CProgramFolder m_folder;
    CChildProcess m_child;
};
