#include "PipeIo.h"

CPipeIo::CPipeIo(HANDLE hPipe)
    : m_hPipe(hPipe), m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// The count comes from the OVERLAPPED in every case: on an overlapped handle
// the count argument of ReadFile/WriteFile is not reliable.
bool CPipeIo::Complete(BOOL fStarted, OVERLAPPED* pov, DWORD* pcb)
{
    *pcb = 0;
    if (!fStarted && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    return ::GetOverlappedResult(m_hPipe, pov, pcb, TRUE) != FALSE;
}

bool CPipeIo::Read(void* pv, DWORD cb, DWORD* pcbRead)
{
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    return Complete(::ReadFile(m_hPipe, pv, cb, nullptr, &ov), &ov, pcbRead);
}

bool CPipeIo::Write(const void* pv, DWORD cb, DWORD* pcbWritten)
{
    OVERLAPPED ov = {};
    ov.hEvent = m_hEvent.Get();
    return Complete(::WriteFile(m_hPipe, pv, cb, nullptr, &ov), &ov, pcbWritten);
}

bool CPipeIo::Flush()
{
    return ::FlushFileBuffers(m_hPipe) != FALSE;
}
