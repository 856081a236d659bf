#pragma once
// What the query server and its host must agree on, and nothing else: the
// pipe's name, the one record that is both request and reply, the access a
// host asks for when it opens the pipe, and the server's single-instance guard.

#include <windows.h>

#include <cstddef>

//! One request or reply, exactly one pipe message. A request names the
//! connection in szConnection (NUL-terminated unless it fills all 66 units);
//! the reply carries the same 132 bytes back with the answer around them.
struct FirewallPipeMessage
{
    HRESULT hrResult;         //!< reply: what the query returned; ignored in a request
    WCHAR szConnection[66];   //!< the connection name, UTF-16LE
    LONG bFirewallOn;         //!< reply: 1 when the firewall is on for it, else 0; ignored in a request
};

static_assert(sizeof(FirewallPipeMessage) == 140, "the host reads and writes exactly 140 bytes");
static_assert(offsetof(FirewallPipeMessage, hrResult) == 0, "layout shared with the host");
static_assert(offsetof(FirewallPipeMessage, szConnection) == 4, "layout shared with the host");
static_assert(offsetof(FirewallPipeMessage, bFirewallOn) == 136, "layout shared with the host");
static_assert(sizeof(HRESULT) == 4 && sizeof(LONG) == 4 && sizeof(WCHAR) == 2,
              "fixed-size little-endian fields on every compiler");

constexpr size_t kConnectionChars = sizeof(FirewallPipeMessage::szConnection) / sizeof(WCHAR);
static_assert(kConnectionChars == 66, "the longest name a request can carry");

namespace QueryPipe
{
constexpr wchar_t kName[] = L"\\\\.\\pipe\\qvrfirewallPipe";

//! What a host opens the pipe with. GENERIC_WRITE would also ask for rights
//! (attributes, extended attributes) that the pipe grants only to the local
//! system and the administrators, so an ordinary host would be refused; and
//! without FILE_WRITE_ATTRIBUTES a host cannot switch to message read mode, so
//! it reads each 140-byte reply in byte mode.
constexpr DWORD kHostAccess = GENERIC_READ | FILE_WRITE_DATA;
} // namespace QueryPipe

//! Its existence marks a running query server. A host looks for it only to
//! know whether the server that held it has ended.
constexpr wchar_t kSingleInstanceMutexName[] = L"Oskavel_Wendra_FireWall_x64_Pack_Mutex";
