#pragma once
// The machine-wide lock that serialises sets on one exclset folder: the name
// file and each list's read-modify-write belong to one set at a time.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

//! The mutex's name for a folder: Global\, then a hash of its canonical spelling.
std::wstring SetLockName(const std::wstring& strFolder);

class CSetLock
{
public:
    CSetLock() = default;
    ~CSetLock();
    CSetLock(const CSetLock&) = delete;
    CSetLock& operator=(const CSetLock&) = delete;

    //! S_OK once the lock of strFolder is held (also when its last holder ended
    //! without releasing it); EXCLHOST_E_LOCK_TIMEOUT after dwTimeoutMs; else
    //! the Win32 failure, with *pdwWin32Error set.
    HRESULT Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error);

private:
    CUniqueHandle m_hMutex;
    bool m_fHeld = false;
};
