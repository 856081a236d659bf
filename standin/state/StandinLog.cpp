#include "StandinLog.h"

#include <vector>

#include "LastErrorResult.h"
#include "StandinFileIo.h"
#include "StandinLock.h"
#include "StandinState.h"
#include "TextUtf8.h"

namespace Standin
{
std::wstring LogPathOf(const std::wstring& strStatePath) { return strStatePath + L".log"; }

HRESULT AppendLogLine(const CStateLock& lock, const std::wstring& strLine)
{
    if (!lock.IsHeld())
        return E_UNEXPECTED;
    return AppendToFile(LogPathOf(lock.Path()), Utf8(strLine) + "\n");
}

HRESULT AppendLogLine(const std::wstring& strStatePath, const std::wstring& strLine)
{
    return UnderLock(strStatePath, [&](const CStateLock& lock) { return AppendLogLine(lock, strLine); });
}

HRESULT ReadLog(const std::wstring& strPath, std::vector<std::wstring>* pLines)
{
    pLines->clear();
    std::vector<BYTE> bytes;
    const HRESULT hr = UnderLock(strPath, [&](const CStateLock& lock) {
        return ReadWholeFile(LogPathOf(lock.Path()), &bytes);
    });
    if (FAILED(hr))
        return hr;

    const char* pch = reinterpret_cast<const char*>(bytes.data());
    size_t iStart = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (pch[i] != '\n')
            continue;
        pLines->push_back(FromUtf8(pch + iStart, i - iStart));
        iStart = i + 1;
    }
    if (iStart < bytes.size()) // a last line without its line feed still counts
        pLines->push_back(FromUtf8(pch + iStart, bytes.size() - iStart));
    return S_OK;
}

HRESULT ClearLog(const CStateLock& lock)
{
    if (!lock.IsHeld())
        return E_UNEXPECTED;
    if (!::DeleteFileW(LogPathOf(lock.Path()).c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return LastErrorResult();
    return S_OK;
}

HRESULT ClearLog(const std::wstring& strPath)
{
    return UnderLock(strPath, [](const CStateLock& lock) { return ClearLog(lock); });
}
} // namespace Standin
