#include "StandinFileIo.h"

#include "LastErrorResult.h"
#include "UniqueHandle.h"

namespace Standin
{
namespace
{
HRESULT WriteAll(HANDLE hFile, const BYTE* pb, size_t cb)
{
    while (cb)
    {
        const DWORD cbChunk = cb > 0x10000000 ? 0x10000000 : static_cast<DWORD>(cb);
        DWORD cbWritten = 0;
        if (!::WriteFile(hFile, pb, cbChunk, &cbWritten, nullptr))
            return LastErrorResult();
        if (!cbWritten)
            return E_FAIL;
        pb += cbWritten;
        cb -= cbWritten;
    }
    return S_OK;
}
} // namespace

HRESULT ReadWholeFile(const std::wstring& strPath, std::vector<BYTE>* pBytes)
{
    pBytes->clear();
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? S_FALSE : LastErrorResult();

    LARGE_INTEGER liSize;
    if (!::GetFileSizeEx(hFile.Get(), &liSize))
        return LastErrorResult();
    if (liSize.QuadPart > 0x40000000) // no state of ours comes near a gigabyte
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);

    pBytes->resize(static_cast<size_t>(liSize.QuadPart));
    size_t cbDone = 0;
    while (cbDone < pBytes->size())
    {
        DWORD cbRead = 0;
        if (!::ReadFile(hFile.Get(), pBytes->data() + cbDone,
                        static_cast<DWORD>(pBytes->size() - cbDone), &cbRead, nullptr))
            return LastErrorResult();
        if (!cbRead)
            break; // shorter than its size said: keep what there is
        cbDone += cbRead;
    }
    pBytes->resize(cbDone);
    return S_OK;
}

HRESULT WriteWholeFile(const std::wstring& strPath, const std::vector<BYTE>& bytes)
{
    const std::wstring strSide = strPath + L".new";
    {
        CUniqueFileHandle hFile(::CreateFileW(strSide.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!hFile)
            return LastErrorResult();
        const HRESULT hr = WriteAll(hFile.Get(), bytes.data(), bytes.size());
        if (FAILED(hr))
            return hr;
    }
    if (!::MoveFileExW(strSide.c_str(), strPath.c_str(), MOVEFILE_REPLACE_EXISTING))
        return LastErrorResult();
    return S_OK;
}

HRESULT AppendToFile(const std::wstring& strPath, const std::string& strBytes)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return LastErrorResult();
    return WriteAll(hFile.Get(), reinterpret_cast<const BYTE*>(strBytes.data()), strBytes.size());
}
} // namespace Standin
