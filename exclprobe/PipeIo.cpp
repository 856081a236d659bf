#include "PipeIo.h"

#include "LastErrorResult.h"

CPipeIo::CPipeIo(HANDLE hPipe)
    : m_hPipe(hPipe), m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// The count comes from the OVERLAPPED in every case: on an overlapped handle
// the count argument of ReadFile/WriteFile is not reliable.
HRESULT CPipeIo::Complete(BOOL fStarted, OVERLAPPED* pov, DWORD* pcb)
{
    *pcb = 0;
    if (!fStarted && ::GetLastError() != ERROR_IO_PENDING)
        return LastErrorResult();
    return ::GetOverlappedResult(m_hPipe, pov, pcb, TRUE) ? S_OK : LastErrorResult();
}

HRESULT CPipeIo::Read(void* pv, DWORD cb, DWORD* pcbRead)
{
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    return Complete(::ReadFile(m_hPipe, pv, cb, nullptr, &ov), &ov, pcbRead);
}

HRESULT CPipeIo::Write(const void* pv, DWORD cb, DWORD* pcbWritten)
{
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    return Complete(::WriteFile(m_hPipe, pv, cb, nullptr, &ov), &ov, pcbWritten);
}

// The flush takes no OVERLAPPED, even on an overlapped handle. Under Wine it
// blocks until the client has read the reply, and the handle is signalled
// afterwards. Windows may complete it through a private event, leaving the
// handle unsignalled, so a wait on the handle after the flush could last for
// ever there: none is made. Should a flush on Windows return while still
// pending, the next Read still waits for the next request, which a host sends
// only after reading the reply; only a host that sends before reading could
// tell, by getting its next request read before its reply was taken.
HRESULT CPipeIo::Flush()
{
    return ::FlushFileBuffers(m_hPipe) ? S_OK : LastErrorResult();
}
