#pragma once
// Where the record lives, and the check that only accounts that may set can
// write there (AdapterRecord.h says why the place and the check are so).

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
namespace RecordFolder
{
//! The DACL of the folder as the library makes it, in SDDL: protected,
//! SYSTEM and Administrators full control, Users read and traverse, each
//! inherited by what the folder holds. Owner Administrators.
extern const wchar_t kSecurityDescriptor[];

//! EXCLFW_RECORD_DIR when set, else %ProgramData%\exclfw. The folder is made
//! with kSecurityDescriptor when missing (its parent must exist), then
//! checked (CheckProtected).
HRESULT Get(std::wstring* pstrFolder);

//! Whether only accounts that may set can change what a folder of this
//! descriptor holds: its owner is SYSTEM, Administrators or pCaller (the
//! account that sets now; may be null), and its DACL is present, not null,
//! and allows a right to write, delete or change it to none but those.
bool IsProtected(PSECURITY_DESCRIPTOR pSd, PSID pCaller);

//! IsProtected for a folder that exists, with this thread's account as the
//! caller: EXCLHOST_E_RECORD_NOT_PROTECTED, with the path in the error info,
//! when it is not.
HRESULT CheckProtected(const std::wstring& strFolder);
} // namespace RecordFolder
} // namespace ExclHostImpl
