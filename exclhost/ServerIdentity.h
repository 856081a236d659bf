#pragma once
// Who serves the query pipe a session has opened, and whether a host may
// believe it: only the exclprobe it would start itself, under its own account
// or the local system's.

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
//! The process at the server end of an opened pipe, as far as it could be read.
struct CServerIdentity
{
    DWORD dwProcessId = 0;  //!< 0 when the platform would not say
    std::wstring strImage;  //!< full path of its image; empty when it could not be read
};

namespace ServerIdentity
{
//! Reads who serves hPipe into *pIdentity and decides whether it is the
//! exclprobe at strTrustedImage (a full path; empty trusts no server) running
//! as this process's user or as LocalSystem. S_OK when it is; otherwise
//! EXCLHOST_E_SERVER_NOT_TRUSTED, with *pdwWin32Error the platform's reason
//! when the server could not be examined (0 when it was examined and differs).
HRESULT Check(HANDLE hPipe, const std::wstring& strTrustedImage, CServerIdentity* pIdentity,
              DWORD* pdwWin32Error);
} // namespace ServerIdentity
} // namespace ExclHostImpl
