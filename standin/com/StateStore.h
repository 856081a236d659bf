#pragma once
// Where a policy object's calls take their state from: the shared state file
// (every call loads it, counts faults, saves what changed and logs a line), or
// in memory mode the process's own copy, loaded once and never written back.

#include <windows.h>

#include <functional>
#include <string>

#include "StandinState.h"

class CStateStore
{
public:
    //! Read at each object creation (StandinEnvironment.h).
    static CStateStore FromEnvironment();

    //! May change the state and sets *pfChanged when it did.
    using CAction = std::function<HRESULT(Standin::CState& state, bool* pfChanged)>;
    //! The log line for the call's result.
    using CLogLine = std::function<std::wstring(HRESULT hr)>;

    //! One call: consults the faults (a fault that fires is the result, and
    //! fnAct does not run), runs fnAct, keeps what changed, logs fnLine's line.
    //! In file mode the file's lock is held once, for the whole call, which
    //! serialises it across threads and processes; in memory mode the
    //! process's copy has a lock of its own.
    HRESULT Run(Standin::ECall call, long lProfile, const CAction& fnAct,
                const CLogLine& fnLine) const;

    //! Logs a line for a call that touches no state (file mode only).
    void Log(const std::wstring& strLine) const;

private:
    CStateStore(std::wstring strPath, bool fMemory) : m_path(std::move(strPath)), m_fMemory(fMemory) {}

    HRESULT RunInMemory(Standin::ECall call, long lProfile, const CAction& fnAct) const;
    HRESULT RunOnFile(const Standin::CStateLock& lock, Standin::ECall call, long lProfile,
                      const CAction& fnAct) const;

    Standin::CStatePath m_path; // and its lock's name, derived once per object
    bool m_fMemory;
};
