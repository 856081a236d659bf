#include "QueryStartLock.h"

namespace ExclHostImpl
{
HRESULT CQueryStartLock::Acquire(DWORD dwTimeoutMs)
{
    if (m_lock.IsHeld())
        return S_OK;
    if (m_fGoneWithout)
        return S_FALSE;
    HRESULT hr = m_lock.Open(QueryStartLock::kMutex);
    if (SUCCEEDED(hr))
        hr = m_lock.Acquire(dwTimeoutMs < QueryStartLock::kWaitMs ? dwTimeoutMs : QueryStartLock::kWaitMs);
    if (SUCCEEDED(hr))
        return S_OK;
    // Whatever kept the turn out, the query is served without it.
    m_fGoneWithout = true;
    return S_FALSE;
}
} // namespace ExclHostImpl
