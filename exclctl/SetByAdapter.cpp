#include "SetByAdapter.h"

#include "Escaping.h"

HRESULT RunAdapterSet(const std::wstring& strExclset, const EXCLHOST_SET_OPTIONS& options, CSetOutcome* pSet)
{
    const HRESULT hr = ExclHostSetFirewallForAdapter(strExclset.c_str(), pSet->strAdapter.c_str(),
                                                     pSet->fFirewallOn ? TRUE : FALSE, &options, &pSet->result);
    pSet->strName = pSet->result.szConnection;
    return hr;
}

void AddRecordWarning(HRESULT hrSet, CSetOutcome* pSet)
{
    if (hrSet != EXCLHOST_S_NOT_RECORDED)
        return;
    CWarning warning;
    warning.kind = EWarning::NotRecorded;
    warning.hr = pSet->result.hrRecord;
    pSet->warnings.push_back(warning);
}

std::wstring SetTarget(const CSetOutcome& set)
{
    if (set.strAdapter.empty())
        return Quoted(set.strName);
    return set.strName.empty() ? L"adapter " + set.strAdapter : Quoted(set.strName) + L" (adapter " + set.strAdapter + L")";
}

EExitStatus SetFailureStatus(HRESULT hr)
{
    switch (hr)
    {
    case EXCLHOST_E_NAME_EMPTY:
    case EXCLHOST_E_NAME_NOT_REPRESENTABLE:
    case EXCLHOST_E_NAME_TOO_LONG:
    case EXCLHOST_E_NAME_BAD_CHARACTER: return kExitRefusedName;
    case EXCLHOST_E_ADAPTER_UNKNOWN: return kExitAdapterUnknown;
    case EXCLHOST_E_RECORD_DAMAGED: return kExitRecordDamaged;
    default: return kExitSetFailed;
    }
}
