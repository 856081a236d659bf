#include "OwnFolder.h"

#include <vector>

#include "LastErrorResult.h"

HRESULT OwnFolder(std::wstring* pstrFolder)
{
    pstrFolder->clear();
    // Beyond this no path can be started anyway.
    constexpr size_t kMaxPath = 32768;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD cch = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (cch == 0)
            return LastErrorResult();
        // A truncated path may lack its NUL (Wine): only a path that fitted is used.
        if (cch < buffer.size())
        {
            const std::wstring str(buffer.data(), cch);
            const size_t iSlash = str.find_last_of(L"\\/");
            if (iSlash == std::wstring::npos || iSlash == 0)
                return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
            *pstrFolder = str.substr(0, iSlash);
            return S_OK;
        }
        if (buffer.size() >= kMaxPath)
            return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        buffer.resize(buffer.size() * 2);
    }
}
