#include "StandinLog.h"

#include <vector>

#include "LastErrorResult.h"
#include "StandinFileIo.h"
#include "StandinLock.h"
#include "StandinState.h"

namespace Standin
{
namespace
{
std::string ToUtf8(const std::wstring& str)
{
    if (str.empty())
        return std::string();
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, str.data(), static_cast<int>(str.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string strUtf8(cb > 0 ? static_cast<size_t>(cb) : 0, '\0');
    if (cb > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), &strUtf8[0], cb,
                              nullptr, nullptr);
    return strUtf8;
}

std::wstring FromUtf8(const char* pch, size_t cb)
{
    if (!cb)
        return std::wstring();
    const int cch = ::MultiByteToWideChar(CP_UTF8, 0, pch, static_cast<int>(cb), nullptr, 0);
    std::wstring str(cch > 0 ? static_cast<size_t>(cch) : 0, L'\0');
    if (cch > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, pch, static_cast<int>(cb), &str[0], cch);
    return str;
}
} // namespace

std::wstring LogPathOf(const std::wstring& strStatePath) { return strStatePath + L".log"; }

HRESULT AppendLogLine(const CStateLock& lock, const std::wstring& strLine)
{
    if (!lock.IsHeld())
        return E_UNEXPECTED;
    return AppendToFile(LogPathOf(lock.Path()), ToUtf8(strLine) + "\n");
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
