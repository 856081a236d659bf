#include "ListsLock.h"

#include <sddl.h>

#include "LastErrorResult.h"
#include "UniqueLocal.h"

CListsLock::~CListsLock()
{
    if (m_fHeld)
        ::ReleaseMutex(m_hMutex.Get()); // only fails for a mutex not held, which m_fHeld rules out
}

HRESULT CListsLock::Acquire(DWORD dwWaitMs)
{
    if (m_hMutex)
        return E_UNEXPECTED;
    CUniqueLocalSecurityDescriptor descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(ListsLock::kSecurity, SDDL_REVISION_1,
                                                                descriptor.Put(), nullptr))
        return LastErrorResult();
    SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
    // Opens the mutex when it exists, asking for every right: an account the
    // descriptor leaves out gets ERROR_ACCESS_DENIED, whoever made it.
    m_hMutex.Reset(::CreateMutexW(&sa, FALSE, ListsLock::kName));
    if (!m_hMutex)
        return LastErrorResult();
    switch (::WaitForSingleObject(m_hMutex.Get(), dwWaitMs))
    {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        m_fHeld = true;
        return S_OK;
    case WAIT_TIMEOUT:
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    default:
        return LastErrorResult();
    }
}
