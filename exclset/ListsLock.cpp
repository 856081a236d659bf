#include "ListsLock.h"

#include "Dbs.h"

HRESULT CListsLock::Acquire(DWORD dwWaitMs)
{
    if (m_lock.IsHeld())
        return E_UNEXPECTED;
    HRESULT hr = m_lock.Open(ListsLock::kMutex);
    if (SUCCEEDED(hr))
        hr = m_lock.Acquire(dwWaitMs);
    // Said where it may be the reason: a run that has the lock writes no
    // line, as every successful run.
    if (FAILED(hr) && m_lock.IsFallback())
        g_Dbs.Trace(L"exclset: this system has no private namespaces; the lists lock is Global\\%ls, which "
                    L"another account could make first",
                    ListsLock::kName);
    return hr;
}
