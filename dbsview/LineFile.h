#pragma once
// The viewer's files: the running log that --log appends to, and a saved copy
// of all lines. Both UTF-8, one line each, ended by CRLF.

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"

//! The line as one line of a file: its controls made visible (VisibleLine),
//! UTF-8, CRLF at the end.
std::string FileLine(const std::wstring& strLine);

class CLineLog
{
public:
    //! Opens (creating if needed) strPath for appending; false with the
    //! system's error kept in GetLastError.
    bool Open(const std::wstring& strPath);
    bool IsOpen() const { return m_hFile.IsValid(); }
    //! One write per line, so nothing waits in this process: a reader sees the
    //! line at once, and a viewer that is ended loses none. Does nothing when
    //! no log is open.
    void Append(const std::wstring& strLine);

private:
    CUniqueFileHandle m_hFile;
};

//! Replaces strPath with the lines; false (GetLastError set) on failure.
bool SaveLines(const std::wstring& strPath, const std::vector<std::wstring>& lines);
