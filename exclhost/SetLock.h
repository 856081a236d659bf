#pragma once
// The lock that serialises sets on one exclset folder: the name file and each
// list's read-modify-write belong to one run of exclset at a time. It is a
// file in that folder, open without sharing; the run's exclset is given a copy
// of the open handle, so the lock ends only when the host and that exclset
// have both let go, whatever becomes of the host.
//
// The folder (Program Files, for an installed exclset) lets every user read
// what it holds; the lock file's own DACL gives nobody but SYSTEM, the
// administrators and its owner (the account that made it: an administrator
// where only administrators can make files) any access, so that no other
// account can open it, and so none can hold it to keep every set out. A file
// found with another DACL (made by an older version, which left it readable)
// gets this one before it is used.

#include <windows.h>

#include <string>

#include "FileLock.h"

namespace ExclHostImpl
{
namespace SetLock
{
//! The lock file's DACL, in SDDL: protected, full control for SYSTEM, the
//! administrators and the owner, nothing for anyone else.
extern const wchar_t kSecurityDescriptor[];
} // namespace SetLock

//! The lock file of an exclset folder: "exclset.lock" in it. Never deleted.
std::wstring SetLockPath(const std::wstring& strFolder);

class CSetLock
{
public:
    CSetLock() = default;
    CSetLock(const CSetLock&) = delete;
    CSetLock& operator=(const CSetLock&) = delete;

    //! S_OK once the lock file of strFolder is open without sharing (made if
    //! missing, with SetLock::kSecurityDescriptor; an existing file's DACL is
    //! made that first); EXCLHOST_E_LOCK_TIMEOUT when another holder, a host
    //! or the exclset it started, kept it for dwTimeoutMs; else the Win32
    //! failure, with *pdwWin32Error set.
    HRESULT Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error);

    //! The open lock file, for the exclset that the lock guards to hold.
    HANDLE Handle() const { return m_lock.Handle(); }

private:
    ExclFw::CFileLock m_lock;
};
} // namespace ExclHostImpl
