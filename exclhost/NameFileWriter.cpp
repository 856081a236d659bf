#include "NameFileWriter.h"

#include "LastErrorResult.h"
#include "NameFileProtocol.h"
#include "UniqueHandle.h"

namespace ExclHostImpl
{
namespace NameFileWriter
{
namespace
{
HRESULT WriteWhole(const std::wstring& strPath, const std::string& strBytes, DWORD* pdwWin32Error)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return LastErrorResult(pdwWin32Error);
    DWORD cbWritten = 0;
    if (!strBytes.empty())
    {
        if (!::WriteFile(hFile.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()), &cbWritten, nullptr))
            return LastErrorResult(pdwWin32Error);
        // A write that took fewer bytes and said nothing: the volume is full.
        if (cbWritten != strBytes.size())
        {
            *pdwWin32Error = ERROR_DISK_FULL;
            return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
        }
    }
    if (!::FlushFileBuffers(hFile.Get()))
        return LastErrorResult(pdwWin32Error);
    return S_OK;
}
} // namespace

std::wstring PathIn(const std::wstring& strFolder)
{
    std::wstring str = strFolder;
    if (!str.empty() && str.back() != L'\\')
        str += L'\\';
    return str + NameFileProtocol::kFileName;
}

HRESULT Write(const std::wstring& strFolder, const std::string& strBytes, DWORD* pdwWin32Error)
{
    wchar_t szTemp[MAX_PATH] = {};
    if (!::GetTempFileNameW(strFolder.c_str(), L"exh", 0, szTemp))
        return LastErrorResult(pdwWin32Error);
    HRESULT hr = WriteWhole(szTemp, strBytes, pdwWin32Error);
    if (SUCCEEDED(hr) && !::MoveFileExW(szTemp, PathIn(strFolder).c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = LastErrorResult(pdwWin32Error);
    if (FAILED(hr))
        ::DeleteFileW(szTemp); // best effort; the failure already reported is the one that matters
    return hr;
}
} // namespace NameFileWriter
} // namespace ExclHostImpl
