#pragma once
// Blocking message I/O on a pipe handle that was opened for overlapped I/O:
// each operation returns only once it has completed.

#include <windows.h>

#include "UniqueHandle.h"

class CPipeIo
{
public:
    //! Does not own hPipe. Check IsReady(): the completion event may be missing.
    explicit CPipeIo(HANDLE hPipe);
    CPipeIo(const CPipeIo&) = delete;
    CPipeIo& operator=(const CPipeIo&) = delete;

    bool IsReady() const { return m_hEvent.IsValid(); }

    //! One message of at most cb bytes into pv. A longer message fails
    //! (ERROR_MORE_DATA), as does a client that has gone.
    bool Read(void* pv, DWORD cb, DWORD* pcbRead);
    bool Write(const void* pv, DWORD cb, DWORD* pcbWritten);
    //! Returns once the client has read everything written so far.
    bool Flush();

private:
    bool Complete(BOOL fStarted, OVERLAPPED* pov, DWORD* pcb);

    HANDLE m_hPipe;
    CUniqueHandle m_hEvent;
};
