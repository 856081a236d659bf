#pragma once
// What the set tool and its host must agree on about the connection name
// file, and nothing else: its name beside the set tool, how long its one line
// may be, how its bytes are read, the fence's exit status, and the exit value
// a host reports when the set tool never ran.

#include <windows.h>

#include <cstddef>

namespace NameFileProtocol
{
//! The file's name, in the set tool's own folder.
constexpr wchar_t kFileName[] = L"connect name.dat";
constexpr size_t kFileNameChars = sizeof(kFileName) / sizeof(wchar_t) - 1;
static_assert(kFileNameChars == 16, "the name the host writes and the set tool reads");

//! The set tool reads the line into a buffer of this many bytes, the last of
//! which is always the zero byte: a name longer than kMaxNameBytes is cut.
constexpr size_t kNameBufferBytes = 255;
constexpr size_t kMaxNameBytes = kNameBufferBytes - 1;
static_assert(kMaxNameBytes == 254, "the longest name the set tool takes whole");

//! The line is 8-bit text in the system's ANSI code page, read in text mode:
//! CR LF becomes LF, the line ends at LF, and Ctrl-Z ends the file.
constexpr UINT kCodePage = CP_ACP;

//! The set tool's exit status for an off that the administrators' fence
//! refused, with nothing written: the host tells it from a failure (1).
constexpr DWORD kExitRefusedByFence = 6;

//! The exit value a host reports when the set tool did not run at all.
constexpr DWORD kExitNotRun = 0xFFFFFFFF;
static_assert(kExitNotRun != STILL_ACTIVE, "never the value of a run that did not end");
} // namespace NameFileProtocol
