#pragma once
// Serialises every access to one state file and its log across threads and
// processes: a test, the program under test and the tool take turns.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace Standin
{
//! Holds the named mutex that belongs to a state path for the holder's
//! lifetime. The name is derived from the full, upper-cased path, so two
//! spellings of one file share one lock. Re-entrant on one thread.
class CStateLock
{
public:
    CStateLock() = default;
    ~CStateLock();
    CStateLock(const CStateLock&) = delete;
    CStateLock& operator=(const CStateLock&) = delete;

    //! Waits for the lock (at most kTimeoutMs); HRESULT_FROM_WIN32(ERROR_TIMEOUT)
    //! when another holder never lets go.
    HRESULT Acquire(const std::wstring& strPath);

private:
    static constexpr DWORD kTimeoutMs = 30000;

    CUniqueHandle m_hMutex;
    bool m_fOwned = false;
};
} // namespace Standin
