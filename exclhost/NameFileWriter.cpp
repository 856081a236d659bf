#include "NameFileWriter.h"

#include "UniqueHandle.h"

namespace NameFileWriter
{
namespace
{
HRESULT Win32Failure(DWORD* pdwWin32Error)
{
    *pdwWin32Error = ::GetLastError();
    return HRESULT_FROM_WIN32(*pdwWin32Error);
}

HRESULT WriteWhole(const std::wstring& strPath, const std::string& strBytes, DWORD* pdwWin32Error)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return Win32Failure(pdwWin32Error);
    DWORD cbWritten = 0;
    if (!strBytes.empty() && (!::WriteFile(hFile.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()),
                                           &cbWritten, nullptr) ||
                              cbWritten != strBytes.size()))
        return Win32Failure(pdwWin32Error);
    if (!::FlushFileBuffers(hFile.Get()))
        return Win32Failure(pdwWin32Error);
    return S_OK;
}
} // namespace

std::wstring PathIn(const std::wstring& strFolder)
{
    std::wstring str = strFolder;
    if (!str.empty() && str.back() != L'\\')
        str += L'\\';
    return str + L"connect name.dat";
}

HRESULT Write(const std::wstring& strFolder, const std::string& strBytes, DWORD* pdwWin32Error)
{
    wchar_t szTemp[MAX_PATH] = {};
    if (!::GetTempFileNameW(strFolder.c_str(), L"exh", 0, szTemp))
        return Win32Failure(pdwWin32Error);
    HRESULT hr = WriteWhole(szTemp, strBytes, pdwWin32Error);
    if (SUCCEEDED(hr) && !::MoveFileExW(szTemp, PathIn(strFolder).c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = Win32Failure(pdwWin32Error);
    if (FAILED(hr))
        ::DeleteFileW(szTemp); // best effort; the failure already reported is the one that matters
    return hr;
}
} // namespace NameFileWriter
