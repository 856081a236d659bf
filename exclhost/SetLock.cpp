#include "SetLock.h"

#include <algorithm>

#include "LastErrorResult.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
constexpr wchar_t kLockFileName[] = L"exclset.lock";

// A sharing violation is the only sign of another holder; the platform has no
// wait for a file to be closed, so the open is tried again at this pace.
constexpr DWORD kRetryMs = 20;
} // namespace

std::wstring SetLockPath(const std::wstring& strFolder)
{
    std::wstring str = strFolder;
    if (!str.empty() && str.back() != L'\\' && str.back() != L'/')
        str += L'\\';
    return str + kLockFileName;
}

HRESULT CSetLock::Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error)
{
    const std::wstring strPath = SetLockPath(strFolder);
    const ULONGLONG ullStart = ::GetTickCount64();
    for (;;)
    {
        // Read access, so that the open is one the sharing check applies to
        // (an open for attributes alone passes it); no sharing, so that every
        // other such open fails while any handle of this one is left, also
        // the copy that exclset is given. Whatever spells the folder, the file
        // is the same, and so is the lock.
        m_hFile.Reset(::CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (m_hFile)
            return S_OK;
        if (::GetLastError() != ERROR_SHARING_VIOLATION)
            return LastErrorResult(pdwWin32Error);
        const ULONGLONG ullWaited = ::GetTickCount64() - ullStart;
        if (ullWaited >= dwTimeoutMs)
            return EXCLHOST_E_LOCK_TIMEOUT;
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kRetryMs, dwTimeoutMs - ullWaited)));
    }
}
} // namespace ExclHostImpl
