#include "SetLock.h"

#include <sddl.h>

#include <cwchar>

#include "ProgramPath.h"
#include "exclhost.h"

namespace
{
// FNV-1a, 64 bits, over the UTF-16 units. A collision only makes two folders
// share a lock.
unsigned long long Hash(const std::wstring& str)
{
    unsigned long long ull = 14695981039346656037ull;
    for (wchar_t ch : str)
    {
        ull ^= static_cast<unsigned short>(ch);
        ull *= 1099511628211ull;
    }
    return ull;
}

// Every account that may run a set must be able to wait on and release the
// lock that another account created: synchronize and modify state for
// authenticated users, full control for the system and the administrators.
constexpr wchar_t kLockSddl[] = L"D:(A;;0x00100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)";
} // namespace

std::wstring SetLockName(const std::wstring& strFolder)
{
    wchar_t szHash[17] = {};
    std::swprintf(szHash, 17, L"%016llx", Hash(ProgramPath::Canonical(strFolder)));
    return std::wstring(L"Global\\exclhost.set.") + szHash;
}

CSetLock::~CSetLock()
{
    if (m_fHeld)
        ::ReleaseMutex(m_hMutex.Get()); // the handle's close would not release it for another thread of ours
}

HRESULT CSetLock::Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error)
{
    PSECURITY_DESCRIPTOR pSd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockSddl, SDDL_REVISION_1, &pSd, nullptr))
    {
        *pdwWin32Error = ::GetLastError();
        return HRESULT_FROM_WIN32(*pdwWin32Error);
    }
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd, FALSE};
    // Asking for these two rights alone also opens a lock that another account
    // created, whose descriptor grants no more.
    m_hMutex.Reset(::CreateMutexExW(&sa, SetLockName(strFolder).c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE));
    const DWORD dwCreateError = ::GetLastError();
    ::LocalFree(pSd);
    if (!m_hMutex)
    {
        *pdwWin32Error = dwCreateError;
        return HRESULT_FROM_WIN32(dwCreateError);
    }
    switch (::WaitForSingleObject(m_hMutex.Get(), dwTimeoutMs))
    {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // its holder died; the name file is rewritten whole, so nothing of its run is trusted
        m_fHeld = true;
        return S_OK;
    case WAIT_TIMEOUT:
        return EXCLHOST_E_LOCK_TIMEOUT;
    default:
        *pdwWin32Error = ::GetLastError();
        return HRESULT_FROM_WIN32(*pdwWin32Error);
    }
}
