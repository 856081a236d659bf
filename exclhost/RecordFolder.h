#pragma once
// Where the record lives, and the check that only accounts that may set can
// write there (AdapterRecord.h says why the place and the check are so).

#include <windows.h>

#include <string>

namespace RecordFolder
{
//! The DACL of the folder as the library makes it, in SDDL: protected,
//! SYSTEM and Administrators full control, Users read and traverse, each
//! inherited by what the folder holds. Owner Administrators.
extern const wchar_t kSecurityDescriptor[];

//! EXCLFW_RECORD_DIR when set, else %ProgramData%\exclfw. The folder is made
//! with kSecurityDescriptor when missing (its parent must exist), then
//! checked: EXCLHOST_E_RECORD_NOT_PROTECTED, with the path in the error
//! info, when its owner is not SYSTEM or Administrators or its DACL gives any
//! other account a right to write, delete or change it.
HRESULT Get(std::wstring* pstrFolder);

//! The check alone, for a folder that exists.
HRESULT CheckProtected(const std::wstring& strFolder);
} // namespace RecordFolder
