#pragma once
// A test's own folder under the scratch root, removed with everything in it
// when the test ends, and small file helpers for what tests put there.

#include <windows.h>

#include <string>

class CScratchDir
{
public:
    //! A fresh folder named after the running test, unique per process.
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    std::wstring File(const std::wstring& strName) const { return m_strPath + L"\\" + strName; }

private:
    std::wstring m_strPath;
};

bool WriteBytes(const std::wstring& strPath, const std::string& strBytes);
bool ReadBytes(const std::wstring& strPath, std::string* pstrBytes);
bool FileExists(const std::wstring& strPath);
bool CopyProgram(const std::wstring& strFrom, const std::wstring& strTo);
