#pragma once
// What a program file says it is, read from its version resource before it is
// started: a query session starts only the query server, never another of the
// tools (exclset, whose run changes the lists) given by mistake in its place,
// and a set starts only the set tool (never the query server, which would
// serve the pipe and never read the name file).

#include <windows.h>

#include <string>

namespace ExclHostImpl
{
namespace ProgramIdentity
{
//! S_OK when the file at strImage carries the query server's version
//! resource (InternalName "exclprobe" of the product "Firewall exclusion
//! tools"), whatever the file is named. EXCLHOST_E_NOT_QUERY_SERVER when it
//! is a program (or any file) without that resource, with *pdwWin32Error
//! the platform's reason where there was one; EXCLHOST_E_START_FAILED with
//! it when the file cannot be opened at all (missing, access denied).
HRESULT CheckQueryServer(const std::wstring& strImage, DWORD* pdwWin32Error);

//! The same for the set tool (InternalName "exclset"): S_OK, else
//! EXCLHOST_E_NOT_SET_TOOL, or EXCLHOST_E_START_FAILED for a file that
//! cannot be opened at all.
HRESULT CheckSetTool(const std::wstring& strImage, DWORD* pdwWin32Error);
} // namespace ProgramIdentity
} // namespace ExclHostImpl
