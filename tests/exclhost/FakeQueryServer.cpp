#include "FakeQueryServer.h"

#include <gtest/gtest.h>

#include "QueryPipeProtocol.h"

CFakeServer::CFakeServer(EFakeReply reply, DWORD dwOpenMode) : m_reply(reply)
{
    m_hPipe.Reset(::CreateNamedPipeW(QueryPipe::kName, dwOpenMode,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 2000, 2000, 0,
                                     nullptr));
    EXPECT_TRUE(m_hPipe) << ::GetLastError();
    m_thread = std::thread([this] { Serve(); });
}

CFakeServer::~CFakeServer()
{
    // A server still waiting for its client (the test failed before it
    // connected, or no host could open it) is released by a client that asks
    // only for what its mode grants; otherwise the session's close has ended
    // its last read, and this open fails, as it may.
    for (const DWORD dwAccess : {static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(GENERIC_WRITE)})
    {
        const CUniqueFileHandle hClient(
            ::CreateFileW(QueryPipe::kName, dwAccess, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (hClient)
            break;
    }
    m_thread.join();
}

void CFakeServer::LookAtClient()
{
    if (!::ImpersonateNamedPipeClient(m_hPipe.Get()))
    {
        m_dwImpersonationError = ::GetLastError();
        return;
    }
    CUniqueHandle hToken;
    DWORD dwError = ERROR_SUCCESS;
    if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, hToken.Put()))
    {
        SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
        DWORD cb = 0;
        if (::GetTokenInformation(hToken.Get(), TokenImpersonationLevel, &level, sizeof(level), &cb))
            m_level = level;
        else
            dwError = ::GetLastError();
    }
    else
    {
        dwError = ::GetLastError();
    }
    // The thread goes on as itself whatever was seen.
    if (!::RevertToSelf())
        ADD_FAILURE() << "RevertToSelf: " << ::GetLastError();
    m_dwImpersonationError = dwError;
}

void CFakeServer::Serve()
{
    if (!::ConnectNamedPipe(m_hPipe.Get(), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
        return;
    FirewallPipeMessage msg = {};
    DWORD cb = 0;
    if (!::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr))
        return;
    if (m_reply == EFakeReply::Hangup)
    {
        ::DisconnectNamedPipe(m_hPipe.Get());
        return;
    }
    if (m_reply == EFakeReply::None)
    {
        ::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr);
        return;
    }
    if (m_reply == EFakeReply::Impersonate)
        LookAtClient();
    if (m_reply == EFakeReply::OtherName)
        msg.szConnection[0] = L'X';
    if (m_reply == EFakeReply::AnswersOn)
    {
        msg.hrResult = S_OK;
        msg.bFirewallOn = 1;
    }
    const DWORD cbReply = m_reply == EFakeReply::Short ? 100 : sizeof(msg);
    ::WriteFile(m_hPipe.Get(), &msg, cbReply, &cb, nullptr);
    if (m_reply == EFakeReply::Short)
    {
        // Only once the client has read the short reply: a disconnect
        // throws away what is still unread, and the client would then
        // see a server that ended without replying.
        ::FlushFileBuffers(m_hPipe.Get());
        ::DisconnectNamedPipe(m_hPipe.Get());
    }
    else
        ::ReadFile(m_hPipe.Get(), &msg, sizeof(msg), &cb, nullptr);
}
