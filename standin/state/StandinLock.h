#pragma once
// Serialises every access to one state file and its log across threads and
// processes: a test, the program under test and the tool take turns.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace Standin
{
//! A state file's path and the name of the mutex that guards the file and its
//! log. The name is derived once, from the full, upper-cased path, so two
//! spellings of one file share one lock.
class CStatePath
{
public:
    explicit CStatePath(std::wstring strPath);

    const std::wstring& Path() const { return m_strPath; }
    const std::wstring& MutexName() const { return m_strMutexName; }

private:
    std::wstring m_strPath;
    std::wstring m_strMutexName;
};

//! Holds the mutex of one state path from Acquire to the holder's end. The
//! operations that take a lock (StandinState.h, StandinLog.h) work under it
//! and refuse one that is not held. The path must outlive the lock.
class CStateLock
{
public:
    explicit CStateLock(const CStatePath& path) : m_path(path) {}
    ~CStateLock();
    CStateLock(const CStateLock&) = delete;
    CStateLock& operator=(const CStateLock&) = delete;

    //! Waits for the lock (at most kTimeoutMs); HRESULT_FROM_WIN32(ERROR_TIMEOUT)
    //! when another holder never lets go.
    HRESULT Acquire();

    bool IsHeld() const { return m_fOwned; }
    const std::wstring& Path() const { return m_path.Path(); }

private:
    static constexpr DWORD kTimeoutMs = 30000;

    const CStatePath& m_path;
    CUniqueHandle m_hMutex;
    bool m_fOwned = false;
};

//! Runs fnUnder(lock) under the lock of strPath (deriving its name anew), for
//! callers that do one thing with the file; fnUnder's result, or why the lock
//! could not be had.
template <typename TUnder> HRESULT UnderLock(const std::wstring& strPath, TUnder fnUnder)
{
    const CStatePath path(strPath);
    CStateLock lock(path);
    const HRESULT hr = lock.Acquire();
    return FAILED(hr) ? hr : fnUnder(lock);
}
} // namespace Standin
