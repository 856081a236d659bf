#pragma once
// The firewall stand-in's state for one test: a state file of the test's
// own, reset when the holder is made, and EXCLFW_STANDIN_STATE pointing at it
// for this process and every child started meanwhile (the previous value is
// put back afterwards). The state functions are the stand-in's own
// (standin/state: Standin::Load, Save, Reset, ReadLog); this wraps them.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "StandinLock.h"
#include "StandinState.h"

enum class EStandinMode
{
    File,   //!< every call loads and saves the file, and logs
    Memory, //!< EXCLFW_STANDIN_MEMORY=1: one load per process, no writes, no log
};

class CStandinScratch
{
public:
    //! strStatePath: the file (its folder must exist), typically in a CScratchDir.
    explicit CStandinScratch(const std::wstring& strStatePath, EStandinMode mode = EStandinMode::File);

    const std::wstring& Path() const { return m_strPath; }
    //! Each fails the test (not fatally) when the state cannot be written or read.
    void SetState(const Standin::CState& state) const;
    Standin::CState State() const;
    std::vector<std::wstring> Log() const;
    void ClearLog() const;

private:
    std::wstring m_strPath;
    CScopedEnvironment m_stateVariable;
    CScopedEnvironment m_memoryVariable;
};

//! The stand-in's state lock, held by this thread from construction to
//! Release (or the holder's end): every policy call on that state, in every
//! process, waits meanwhile, at most the stand-in's own bound of 30 s. A
//! program held up in its firewall work, for as long as a test needs.
class CStandinHold
{
public:
    explicit CStandinHold(const CStandinScratch& standin);
    CStandinHold(const CStandinHold&) = delete;
    CStandinHold& operator=(const CStandinHold&) = delete;

    void Release() { m_pLock.reset(); }

private:
    Standin::CStatePath m_path;
    std::unique_ptr<Standin::CStateLock> m_pLock; // refers to m_path
};

//! How many of the log's lines start with strPrefix.
size_t CountLines(const std::vector<std::wstring>& lines, const std::wstring& strPrefix);
