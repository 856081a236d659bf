#pragma once
// A line as the viewer hands it on (log, saved file, clipboard): every C0
// control inside it made visible, so that no sender's text can make two lines
// of one, move a terminal's cursor, or hide what came before it.

#include <windows.h>

#include <string>

//! CR, LF and TAB as \r, \n and \t; every other C0 control (NUL to 0x1F) as
//! \xHH. Anything else, the backslash too, stays as it is: a line is shown as
//! its sender wrote it (paths keep their single backslashes), which the
//! quoting of a name (NameEscaping.h) would not do.
std::wstring VisibleLine(const std::wstring& strLine);

//! The local time in the trace sink's stamp: "dd/mm hh:mm:ss".
std::wstring LineStamp(const SYSTEMTIME& st);
