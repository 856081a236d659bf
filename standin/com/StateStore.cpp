#include "StateStore.h"

#include "StandinEnvironment.h"
#include "StandinFaults.h"
#include "StandinLog.h"

namespace
{
// Guards the memory-mode state, which the process's memory-mode objects share.
SRWLOCK g_srwMemory = SRWLOCK_INIT;
bool g_fMemoryLoaded = false;
Standin::CState g_memoryState;

class CExclusiveSrw
{
public:
    explicit CExclusiveSrw(SRWLOCK* pLock) : m_pLock(pLock) { ::AcquireSRWLockExclusive(m_pLock); }
    ~CExclusiveSrw() { ::ReleaseSRWLockExclusive(m_pLock); }
    CExclusiveSrw(const CExclusiveSrw&) = delete;
    CExclusiveSrw& operator=(const CExclusiveSrw&) = delete;

private:
    SRWLOCK* m_pLock;
};
} // namespace

CStateStore CStateStore::FromEnvironment()
{
    return CStateStore(Standin::StatePathFromEnvironment(), Standin::MemoryModeFromEnvironment());
}

HRESULT CStateStore::Run(Standin::ECall call, long lProfile, const CAction& fnAct,
                         const CLogLine& fnLine) const
{
    if (m_fMemory)
    {
        CExclusiveSrw lock(&g_srwMemory);
        return RunInMemory(call, lProfile, fnAct);
    }

    // The named mutex keeps out the other threads of this process as well.
    Standin::CStateLock lock(m_path);
    HRESULT hr = lock.Acquire();
    if (FAILED(hr))
        return hr; // without the lock there is no log to write to either
    hr = RunOnFile(lock, call, lProfile, fnAct);
    // A line that cannot be written must not change the caller's result; the
    // test that reads the log will see it missing.
    Standin::AppendLogLine(lock, fnLine(hr));
    return hr;
}

// Runs under g_srwMemory.
HRESULT CStateStore::RunInMemory(Standin::ECall call, long lProfile, const CAction& fnAct) const
{
    if (!g_fMemoryLoaded)
    {
        Standin::CStateLock fileLock(m_path);
        HRESULT hr = fileLock.Acquire();
        if (SUCCEEDED(hr))
            hr = Standin::Load(fileLock, &g_memoryState);
        if (FAILED(hr))
            return hr;
        g_fMemoryLoaded = true;
        // The copy must outlive the objects: without the pin, COM could unload
        // the DLL between two objects and the next one would load the file again.
        HMODULE hSelf = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&g_memoryState), &hSelf); // best effort
    }
    const Standin::CFaultOutcome outcome = Standin::ConsumeFault(&g_memoryState.faults, call, lProfile);
    if (outcome.fFired)
        return outcome.hr;
    bool fChanged = false;
    return fnAct(g_memoryState, &fChanged);
}

// Runs under the file's lock. The fault counts are saved before the action so
// that an action which hands out values never has to be undone.
HRESULT CStateStore::RunOnFile(const Standin::CStateLock& lock, Standin::ECall call, long lProfile,
                               const CAction& fnAct) const
{
    Standin::CState state;
    HRESULT hr = Standin::Load(lock, &state);
    if (FAILED(hr))
        return hr;

    const Standin::CFaultOutcome outcome = Standin::ConsumeFault(&state.faults, call, lProfile);
    if (outcome.fChanged)
    {
        hr = Standin::Save(lock, state);
        if (FAILED(hr))
            return hr;
    }
    if (outcome.fFired)
        return outcome.hr;

    bool fChanged = false;
    hr = fnAct(state, &fChanged);
    if (SUCCEEDED(hr) && fChanged)
        hr = Standin::Save(lock, state);
    return hr;
}

void CStateStore::Log(const std::wstring& strLine) const
{
    if (m_fMemory)
        return;
    Standin::CStateLock lock(m_path);
    if (SUCCEEDED(lock.Acquire()))
        Standin::AppendLogLine(lock, strLine); // as in Run: a lost line changes no result
}
