#include "ListsLock.h"

#include "Dbs.h"

HRESULT CListsLock::Acquire(DWORD dwWaitMs)
{
    if (m_lock.IsHeld())
        return E_UNEXPECTED;
    const HRESULT hr = m_lock.Open(ListsLock::kMutex);
    if (FAILED(hr))
        return hr;
    if (m_lock.IsFallback())
        g_Dbs.Trace(L"exclset: this system has no private namespaces; the lists lock is Global\\%ls, which "
                    L"another account could make first",
                    ListsLock::kName);
    return m_lock.Acquire(dwWaitMs);
}
