#pragma once
// The lock that serialises sets on one exclset folder: the name file and each
// list's read-modify-write belong to one run of exclset at a time. It is a
// file in that folder, open without sharing; the run's exclset is given a copy
// of the open handle, so the lock ends only when the host and that exclset
// have both let go, whatever becomes of the host.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

namespace ExclHostImpl
{
//! The lock file of an exclset folder: "exclset.lock" in it. Never deleted.
std::wstring SetLockPath(const std::wstring& strFolder);

class CSetLock
{
public:
    CSetLock() = default;
    CSetLock(const CSetLock&) = delete;
    CSetLock& operator=(const CSetLock&) = delete;

    //! S_OK once the lock file of strFolder is open without sharing (made if
    //! missing); EXCLHOST_E_LOCK_TIMEOUT when another holder, a host or the
    //! exclset it started, kept it for dwTimeoutMs; else the Win32 failure,
    //! with *pdwWin32Error set.
    HRESULT Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error);

    //! The open lock file, for the exclset that the lock guards to hold.
    HANDLE Handle() const { return m_hFile.Get(); }

private:
    CUniqueFileHandle m_hFile;
};
} // namespace ExclHostImpl
