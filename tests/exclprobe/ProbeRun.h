#pragma once
// One run of the query server as the host makes it: a firewall stand-in state
// of the run's own, exclprobe.exe started with its bare name as its command
// line, and the wait for its pipe. The child is ended if it outlives the test.

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Scratch.h"
#include "StandinState.h"

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;

class CProbeRun
{
public:
    //! fMemoryState: the stand-in loads its state once and logs nothing (fast).
    explicit CProbeRun(bool fMemoryState = false);

    void SetState(const Standin::CState& state);
    std::vector<std::wstring> Log() const;

    //! Starts the server and waits until its pipe can be opened.
    bool Start();
    //! Another copy while this one runs; its exit status, kNoExit if it stays.
    DWORD RunAnother();
    //! The first copy's exit status, kNoExit if it does not end in time.
    DWORD WaitExit(DWORD dwTimeoutMs = kExitTimeoutMs) { return m_child.Wait(dwTimeoutMs); }
    CChildProcess& Child() { return m_child; }

private:
    CScratchDir m_scratch;
    std::wstring m_strStatePath;
    CScopedEnvironment m_stateVariable;
    CScopedEnvironment m_memoryVariable;
    CChildProcess m_child;
};

//! Whether any instance of the pipe name exists, without connecting to it.
bool QueryPipeExists();
//! Counts log lines that start with strPrefix.
size_t CountLines(const std::vector<std::wstring>& lines, const std::wstring& strPrefix);
