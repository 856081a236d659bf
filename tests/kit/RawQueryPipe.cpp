#include "RawQueryPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

DWORD CRawQueryPipe::Open(LPCWSTR pszName)
{
    m_hPipe.Reset(::CreateFileW(pszName, QueryPipe::kHostAccess, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                nullptr));
    if (!m_hPipe)
        return ::GetLastError();
    if (!m_hEvent)
        m_hEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return ERROR_SUCCESS;
}

DWORD CRawQueryPipe::Finish(BOOL fStarted, OVERLAPPED* pov, DWORD dwTimeoutMs, DWORD* pcb)
{
    *pcb = 0;
    if (!fStarted && ::GetLastError() != ERROR_IO_PENDING)
        return ::GetLastError();
    if (::WaitForSingleObject(m_hEvent.Get(), dwTimeoutMs) != WAIT_OBJECT_0)
    {
        // The buffer and the OVERLAPPED must outlive the operation.
        ::CancelIoEx(m_hPipe.Get(), pov);
        ::GetOverlappedResult(m_hPipe.Get(), pov, pcb, TRUE);
        *pcb = 0;
        return WAIT_TIMEOUT;
    }
    return ::GetOverlappedResult(m_hPipe.Get(), pov, pcb, FALSE) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD CRawQueryPipe::Write(const std::string& strBytes)
{
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    DWORD cbWritten = 0;
    const BOOL fStarted = ::WriteFile(m_hPipe.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()),
                                      nullptr, &ov);
    const DWORD dwResult = Finish(fStarted, &ov, kIoTimeoutMs, &cbWritten);
    if (dwResult == ERROR_SUCCESS && cbWritten != strBytes.size())
        return ERROR_WRITE_FAULT;
    return dwResult;
}

bool CRawQueryPipe::Send(const std::string& strBytes)
{
    return Write(strBytes) == ERROR_SUCCESS;
}

DWORD CRawQueryPipe::Receive(std::string* pstrBytes, DWORD dwTimeoutMs)
{
    pstrBytes->clear();
    char buf[4096];
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    DWORD cbRead = 0;
    const BOOL fStarted = ::ReadFile(m_hPipe.Get(), buf, sizeof(buf), nullptr, &ov);
    const DWORD dwResult = Finish(fStarted, &ov, dwTimeoutMs, &cbRead);
    pstrBytes->assign(buf, cbRead);
    return dwResult;
}

std::string CRawQueryPipe::Ask(const std::string& strRequest)
{
    if (!Send(strRequest))
    {
        ADD_FAILURE() << "request of " << strRequest.size() << " bytes not sent";
        return std::string();
    }
    std::string strReply;
    const DWORD dwResult = Receive(&strReply);
    if (dwResult != ERROR_SUCCESS)
        ADD_FAILURE() << "no reply to a request of " << strRequest.size() << " bytes: " << dwResult;
    return strReply;
}

std::string Bytes(const FirewallPipeMessage& message)
{
    return std::string(reinterpret_cast<const char*>(&message), sizeof(message));
}

FirewallPipeMessage Request(const std::wstring& strName, HRESULT hrResult, LONG bFirewallOn)
{
    FirewallPipeMessage message;
    std::memset(&message, 0, sizeof(message));
    message.hrResult = hrResult;
    std::memcpy(message.szConnection, strName.data(),
                std::min(strName.size(), kConnectionChars) * sizeof(WCHAR));
    message.bFirewallOn = bFirewallOn;
    return message;
}

bool PipeExists(LPCWSTR pszName)
{
    return ::WaitNamedPipeW(pszName, 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND;
}
