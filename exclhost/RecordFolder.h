#pragma once
// Where the record and its lock file live, and the check that only accounts
// that may set can reach them (AdapterRecord.h says why the place and the
// check are so).

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
namespace RecordFolder
{
//! The DACL of the folder as the library makes it, in SDDL: protected,
//! SYSTEM and Administrators full control, nobody else anything, each
//! inherited by what the folder holds. Owner Administrators.
extern const wchar_t kSecurityDescriptor[];

//! The machine's record folder: "<Program Files>\exclfw\record", the 64-bit
//! Program Files folder as the system's registry names it (HKLM, not the
//! environment, which another process's account could steer).
HRESULT DefaultPath(std::wstring* pstrFolder);

//! EXCLFW_RECORD_DIR when set, else DefaultPath. The folder is made with
//! kSecurityDescriptor when missing (with "<Program Files>\exclfw" before
//! it; EXCLFW_RECORD_DIR's parent must exist), then checked
//! (CheckProtected). In the machine's folder, a record an older version
//! left in %ProgramData%\exclfw is moved in first when there is none
//! (MoveLegacyRecord).
HRESULT Get(std::wstring* pstrFolder);

//! The record file in Get's folder.
HRESULT RecordPath(std::wstring* pstrPath);

//! The record file of a folder.
std::wstring RecordIn(const std::wstring& strFolder);

//! Whether only accounts that may set can change what a folder of this
//! descriptor holds: its owner is SYSTEM, Administrators or pCaller (the
//! account that sets now; may be null), and its DACL is present, not null,
//! and allows a right to write, delete or change it to none but those.
bool IsProtected(PSECURITY_DESCRIPTOR pSd, PSID pCaller);

//! IsProtected for a folder that exists, with this thread's account as the
//! caller, read from the folder itself: a reparse point (a junction or link,
//! whose target could be swapped after any check) is refused too, with
//! EXCLHOST_E_RECORD_NOT_PROTECTED and the path in the error info.
HRESULT CheckProtected(const std::wstring& strFolder);

//! Moves the record file of strLegacyFolder into strFolder when strFolder
//! has none and strLegacyFolder's is one only an administrator could have
//! left: the folder is no reparse point, its owner is SYSTEM or
//! Administrators and no one else may write it. Copied whole under a
//! temporary name, put in place only when no record is there by then, so
//! that it takes strFolder's DACL and no host ever reads half a record; the
//! old file is removed after. S_OK when moved, S_FALSE when nothing was to
//! be moved (no old record, a new one present, or an old folder that is not
//! protected), else the failure.
HRESULT MoveLegacyRecord(const std::wstring& strLegacyFolder, const std::wstring& strFolder);

//! Deletes the record files the library makes in strFolder: the record,
//! "<record>.new", its "<record>.damaged-*" copies and a legacy move's
//! temporary "mig*.tmp". Under the record's lock (only its holder may say
//! that the record is empty); the lock file stays for RemoveFolder. S_OK,
//! else the first file that could not be deleted.
HRESULT RemoveRecordFiles(const std::wstring& strFolder);

//! Once the record's lock is let go: the lock file, then strFolder itself,
//! which goes only when nothing else is in it (another account's file, a
//! record a set made since: ERROR_DIR_NOT_EMPTY, and it stays). For the
//! machine's folder (no EXCLFW_RECORD_DIR) also "<Program Files>\exclfw" when
//! that is then empty (an install folder there keeps it), and the older
//! version's %ProgramData%\exclfw where MoveLegacyRecord would read a
//! record from it: its record, lock and ".new" files, then the folder when
//! empty. S_OK when strFolder is gone; else why not.
HRESULT RemoveFolder(const std::wstring& strFolder);
} // namespace RecordFolder
} // namespace ExclHostImpl
