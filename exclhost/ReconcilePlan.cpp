#include "ReconcilePlan.h"

namespace ReconcilePlan
{
HRESULT Make(const std::vector<CAdapterRecord>&, const std::vector<CAdapterNow>&, std::vector<CReconcileStep>*)
{
    return E_NOTIMPL;
}
std::vector<CAdapterRecord> RecordsAfter(const std::vector<CReconcileStep>&, ULONGLONG, const std::wstring&)
{
    return {};
}
} // namespace ReconcilePlan
