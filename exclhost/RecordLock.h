#pragma once
// The machine-wide lock for a read-modify-write of the record: its lock file
// beside it, "<record>.lock", open for writing without sharing. The file is
// in the record folder, which gives nobody but SYSTEM and the administrators
// any access (RecordFolder.h), so that no other account can open it, and so
// none can hold it to stall a set. A holder that dies lets go with its
// handle.

#include <windows.h>

#include <string>

#include "FileLock.h"

namespace ExclHostImpl
{
namespace AdapterRecord
{
class CRecordLock
{
public:
    CRecordLock() = default;
    CRecordLock(const CRecordLock&) = delete;
    CRecordLock& operator=(const CRecordLock&) = delete;
    //! S_OK once held; EXCLHOST_E_LOCK_TIMEOUT when another holder kept it
    //! for dwTimeoutMs; else Path's failure or the open's Win32 failure.
    HRESULT Acquire(DWORD dwTimeoutMs);

    //! The lock of the record file strPath (Path's or a test's).
    HRESULT AcquireFor(const std::wstring& strPath, DWORD dwTimeoutMs);

    //! Lets go before the holder goes away (which lets go too).
    void Release() { m_lock.Release(); }

private:
    ExclFw::CFileLock m_lock;
};

//! The lock file of the record file strPath.
std::wstring LockPath(const std::wstring& strPath);
} // namespace AdapterRecord
} // namespace ExclHostImpl
