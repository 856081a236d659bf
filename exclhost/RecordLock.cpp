#include "RecordLock.h"

#include "AdapterRecord.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace AdapterRecord
{
namespace
{
constexpr wchar_t kLockSuffix[] = L".lock";
} // namespace

std::wstring LockPath(const std::wstring& strPath)
{
    return strPath + kLockSuffix;
}

HRESULT CRecordLock::Acquire(DWORD dwTimeoutMs)
{
    std::wstring strPath;
    const HRESULT hr = Path(&strPath);
    return FAILED(hr) ? hr : AcquireFor(strPath, dwTimeoutMs);
}

HRESULT CRecordLock::AcquireFor(const std::wstring& strPath, DWORD dwTimeoutMs)
{
    // For writing, which the folder's DACL gives only to the accounts that
    // may set; the file takes that DACL from the folder.
    const HRESULT hr = m_lock.Acquire(LockPath(strPath), GENERIC_READ | GENERIC_WRITE, nullptr, dwTimeoutMs);
    return hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT) ? EXCLHOST_E_LOCK_TIMEOUT : hr;
}
} // namespace AdapterRecord
} // namespace ExclHostImpl
