#include "AdapterRecord.h"

#include "exclhost.h"

namespace AdapterRecord
{
CRecordLock::~CRecordLock()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
}
HRESULT CRecordLock::Acquire(DWORD) { return E_NOTIMPL; }
HRESULT CRecordLock::AcquireFor(const std::wstring&, DWORD) { return E_NOTIMPL; }
std::wstring LockPath(const std::wstring& strPath) { return strPath + L".lock"; }
HRESULT Path(std::wstring*) { return E_NOTIMPL; }
HRESULT Load(const std::wstring&, std::vector<CAdapterRecord>*) { return E_NOTIMPL; }
HRESULT Save(const std::wstring&, const std::vector<CAdapterRecord>&) { return E_NOTIMPL; }
void SetSaveStepHook(PfnSaveStepHook) {}
} // namespace AdapterRecord
