#pragma once
// A line as the viewer hands it on (log, saved file, clipboard): every C0
// control inside it made visible, so that no sender's text can make two lines
// of one, move a terminal's cursor, or hide what came before it.

#include <windows.h>

#include <string>

//! CR, LF and TAB as \r, \n and \t; every other C0 control (NUL to 0x1F) as
//! \xHH. Anything else, the backslash too, stays as it is.
std::wstring VisibleLine(const std::wstring& strLine);

//! UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD rather than failing
//! the line.
std::string Utf8(const std::wstring& str);

//! The local time in the trace sink's stamp: "dd/mm hh:mm:ss".
std::wstring LineStamp(const SYSTEMTIME& st);
