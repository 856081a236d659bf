#pragma once
// Text out of exclctl: UTF-16 to a console, UTF-8 to a file or pipe; names
// quoted so that blanks, line ends and empty names can be seen.

#include <windows.h>

#include <string>

class COutput
{
public:
    //! nStdHandle: STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit COutput(DWORD nStdHandle);
    void Write(const std::wstring& strText) const;

private:
    HANDLE m_h;
    bool m_fUsable;
    bool m_fConsole;
};

//! "Office LAN\n": double quotes, with \\ \" \n \r \t \0 escaped and other
//! control characters as \uXXXX.
std::wstring Quoted(const std::wstring& strName);

//! A JSON string literal (RFC 8259 escapes; everything else as it is).
std::wstring JsonString(const std::wstring& str);

//! 0x80040205 (upper-case hex, eight digits).
std::wstring HexCode(HRESULT hr);

//! The library's or the system's sentence for hr ("" when there is none).
std::wstring ErrorText(HRESULT hr);
