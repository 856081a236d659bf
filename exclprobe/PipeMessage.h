#pragma once
// The query pipe's whole protocol: the one record that is both request and
// reply, the listener's hand-over record, and every parameter the pipe and the
// single-instance guard are created with.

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

constexpr size_t kConnectionChars = sizeof(FirewallPipeMessage::szConnection) / sizeof(WCHAR);

//! Handed from the listener to the worker it starts; the worker frees it.
struct PipeClient
{
    HANDLE hPipe;   //!< the connected instance; the listener closes it
    HANDLE hThread; //!< the worker's own thread; the worker closes it
};

namespace QueryPipe
{
constexpr wchar_t kName[] = L"\\\\.\\pipe\\qvrfirewallPipe";

// Duplex and overlapped for the listener's connect; the first-instance flag
// makes us fail rather than queue behind an instance someone else created.
constexpr DWORD kOpenMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
constexpr DWORD kPipeMode =
    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
constexpr DWORD kMaxInstances = PIPE_UNLIMITED_INSTANCES;
constexpr DWORD kOutBufferBytes = 2000;
constexpr DWORD kInBufferBytes = 2000;
constexpr DWORD kDefaultTimeoutMs = 20000;

static_assert(kOpenMode == 0x40080003, "open mode the host's installation expects");
static_assert(kPipeMode == 14, "message pipe, local clients only");
static_assert(kMaxInstances == 255, "the maximum, although only one instance is ever made");
} // namespace QueryPipe

//! Its existence marks a running query server.
constexpr wchar_t kSingleInstanceMutexName[] = L"Oskavel_Wendra_FireWall_x64_Pack_Mutex";
