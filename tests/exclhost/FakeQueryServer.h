#pragma once
// A server on the query pipe's name inside the test process (so not
// exclprobe) that does what the test says with a session's first request.

#include <windows.h>

#include <atomic>
#include <thread>

#include "UniqueHandle.h"

enum class EFakeReply
{
    None,        // holds the request without an answer until the client goes
    Short,       // 100 bytes, then hangs up
    OtherName,   // a whole reply for another name
    Hangup,      // no reply, the pipe disconnected
    Impersonate, // looks at the client's token as the server may, then replies in full
    AnswersOn,   // "the firewall is on", whatever the name
};

class CFakeServer
{
public:
    //! dwOpenMode: PIPE_ACCESS_DUPLEX as a server has it, or a mode no host can
    //! open (PIPE_ACCESS_INBOUND).
    explicit CFakeServer(EFakeReply reply, DWORD dwOpenMode = PIPE_ACCESS_DUPLEX);
    ~CFakeServer();
    CFakeServer(const CFakeServer&) = delete;
    CFakeServer& operator=(const CFakeServer&) = delete;

    //! Impersonate: the error of ImpersonateNamedPipeClient or of reading the
    //! thread's token (ERROR_SUCCESS when it was read), and the level it had.
    DWORD ImpersonationError() const { return m_dwImpersonationError; }
    SECURITY_IMPERSONATION_LEVEL ImpersonationLevel() const { return m_level; }

private:
    void Serve();
    void LookAtClient();

    EFakeReply m_reply;
    CUniqueFileHandle m_hPipe;
    std::thread m_thread;
    std::atomic<DWORD> m_dwImpersonationError{ERROR_CALL_NOT_IMPLEMENTED};
    std::atomic<SECURITY_IMPERSONATION_LEVEL> m_level{SecurityAnonymous};
};
