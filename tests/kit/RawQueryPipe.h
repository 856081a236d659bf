#pragma once
// The query pipe's host end by hand, for the tests of the protocol itself:
// what no host sends (short, oversize or zero-byte messages, any bytes at
// all) and what a test must see raw (each read as it came). Opened as the
// host opens it (QueryPipe::kHostAccess); every operation bounded in time, so
// that a server that hangs fails the test instead of stalling it. Tests that
// ask as a host asks use the host library (ExclHostOpenSession, ExclHostQuery).

#include <windows.h>

#include <string>

#include "QueryPipeProtocol.h"
#include "UniqueHandle.h"

constexpr DWORD kIoTimeoutMs = 10000;

class CRawQueryPipe
{
public:
    //! ERROR_SUCCESS, or why CreateFileW failed (ERROR_PIPE_BUSY, ERROR_FILE_NOT_FOUND...).
    DWORD Open(LPCWSTR pszName = QueryPipe::kName);
    void Close() { m_hPipe.Reset(); }
    HANDLE Handle() const { return m_hPipe.Get(); }

    //! One message of exactly these bytes (possibly none).
    bool Send(const std::string& strBytes);
    //! The same, telling why it failed: ERROR_SUCCESS once every byte is
    //! written, the write's error (the server went), or WAIT_TIMEOUT when the
    //! write did not complete in time.
    DWORD Write(const std::string& strBytes);
    //! ERROR_SUCCESS with what one read returned (up to 4096 bytes), the
    //! read's error (the server went: ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED),
    //! or WAIT_TIMEOUT when nothing came in time.
    DWORD Receive(std::string* pstrBytes, DWORD dwTimeoutMs = kIoTimeoutMs);

    //! Send, then Receive; a failed or timed-out exchange is a test failure
    //! and gives an empty string.
    std::string Ask(const std::string& strRequest);

private:
    DWORD Finish(BOOL fStarted, OVERLAPPED* pov, DWORD dwTimeoutMs, DWORD* pcb);

    CUniqueFileHandle m_hPipe;
    CUniqueHandle m_hEvent;
};

//! The 140 bytes of a record.
std::string Bytes(const FirewallPipeMessage& message);
//! A record with this name (NUL-terminated if shorter than 66 units) and these
//! request fields.
FirewallPipeMessage Request(const std::wstring& strName, HRESULT hrResult = 0, LONG bFirewallOn = 0);

//! Whether any instance of the pipe name exists, without connecting to it.
bool PipeExists(LPCWSTR pszName = QueryPipe::kName);
