#pragma once
// Every parameter the query pipe and the single-instance guard are created
// with. What a host must know of the pipe and the guard is in QueryPipeProtocol.h.

#include <windows.h>

#include "QueryPipeProtocol.h"

namespace QueryPipe
{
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
