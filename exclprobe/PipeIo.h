#pragma once
// Blocking message I/O on a pipe handle that was opened for overlapped I/O:
// each operation returns only once it has completed.

#include <windows.h>

#include "UniqueHandle.h"

//! One operation at a time: the owner never starts one while another is under way.
//! Every operation returns S_OK or HRESULT_FROM_WIN32 of the failure's error.
class CPipeIo
{
public:
    //! Does not own hPipe. Should no completion event be available, the pipe
    //! handle itself signals completion, which one operation at a time allows.
    explicit CPipeIo(HANDLE hPipe);
    CPipeIo(const CPipeIo&) = delete;
    CPipeIo& operator=(const CPipeIo&) = delete;

    //! One message of at most cb bytes into pv. A longer message fails
    //! (ERROR_MORE_DATA), as does a client that has gone.
    HRESULT Read(void* pv, DWORD cb, DWORD* pcbRead);
    HRESULT Write(const void* pv, DWORD cb, DWORD* pcbWritten);
    //! FlushFileBuffers: on a pipe it returns once the client has read what
    //! was written (measured under Wine; see the definition for Windows).
    HRESULT Flush();

private:
    HRESULT Complete(BOOL fStarted, OVERLAPPED* pov, DWORD* pcb);

    HANDLE m_hPipe;
    CUniqueHandle m_hEvent;
};
