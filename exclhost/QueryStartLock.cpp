#include "QueryStartLock.h"

#include <sddl.h>

#include "LastErrorResult.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
// Global: the pipe is one per machine, so the sessions of every logon
// session take turns on it.
constexpr wchar_t kStartLockName[] = L"Global\\ExclHostQueryServerStart";

// Every account that may use the pipe may wait for its turn and give it
// back; only the system and the administrators may do more with the name.
constexpr wchar_t kStartLockSddl[] = L"D:(A;;0x00100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)";

HRESULT OpenOrCreate(CUniqueHandle* phMutex, DWORD* pdwWin32Error)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kStartLockSddl, SDDL_REVISION_1, &pDescriptor,
                                                                nullptr))
        return LastErrorResult(pdwWin32Error);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pDescriptor, FALSE};
    phMutex->Reset(::CreateMutexW(&sa, FALSE, kStartLockName));
    const DWORD dwError = ::GetLastError();
    ::LocalFree(pDescriptor);
    if (!*phMutex)
    {
        // Made by another account's session: its descriptor grants others
        // less than the full access CreateMutexW asks for, and waiting on it
        // and giving it back are all a session needs.
        phMutex->Reset(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kStartLockName));
        if (!*phMutex)
        {
            *pdwWin32Error = dwError;
            return Win32ErrorResult(dwError);
        }
    }
    return S_OK;
}
} // namespace

HRESULT CQueryStartLock::Acquire(DWORD dwTimeoutMs, DWORD* pdwWin32Error)
{
    if (m_fHeld)
        return S_OK;
    if (!m_hMutex)
    {
        const HRESULT hr = OpenOrCreate(&m_hMutex, pdwWin32Error);
        if (FAILED(hr))
            return hr;
    }
    switch (::WaitForSingleObject(m_hMutex.Get(), dwTimeoutMs))
    {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        m_fHeld = true;
        return S_OK;
    case WAIT_TIMEOUT:
        return EXCLHOST_E_SERVER_NOT_AVAILABLE;
    default:
        return LastErrorResult(pdwWin32Error);
    }
}

void CQueryStartLock::Release()
{
    if (!m_fHeld)
        return;
    // Held by this thread, so it cannot fail.
    ::ReleaseMutex(m_hMutex.Get());
    m_fHeld = false;
}
} // namespace ExclHostImpl
