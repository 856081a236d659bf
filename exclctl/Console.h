#pragma once
// Text out of exclctl: UTF-16 to a console, UTF-8 with CR LF line ends to a
// file or pipe.

#include <windows.h>

#include <string>

class COutput
{
public:
    //! nStdHandle: STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit COutput(DWORD nStdHandle);
    //! Never throws: nothing could report a failure of the output itself.
    void Write(const std::wstring& strText) const noexcept;

private:
    HANDLE m_h;
    bool m_fUsable;
    bool m_fConsole;
};
