#include "QueryStartLock.h"

namespace ExclHostImpl
{
namespace
{
// Every account that may use the pipe may wait for its turn and give it
// back; only the system and the administrators may do more with the name.
constexpr wchar_t kSecurity[] = L"D:(A;;0x00100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)";

// Waiting on it and giving it back are all a session needs, whoever made it.
constexpr ExclFw::CMutexName kMutex = {QueryStartLock::kName, kSecurity, SYNCHRONIZE | MUTEX_MODIFY_STATE};
} // namespace

HRESULT CQueryStartLock::Acquire(DWORD dwTimeoutMs)
{
    if (m_lock.IsHeld())
        return S_OK;
    if (m_fGoneWithout)
        return S_FALSE;
    HRESULT hr = m_lock.Open(kMutex);
    if (SUCCEEDED(hr))
        hr = m_lock.Acquire(dwTimeoutMs < QueryStartLock::kWaitMs ? dwTimeoutMs : QueryStartLock::kWaitMs);
    if (SUCCEEDED(hr))
        return S_OK;
    // Whatever kept the turn out, the query is served without it.
    m_fGoneWithout = true;
    return S_FALSE;
}
} // namespace ExclHostImpl
