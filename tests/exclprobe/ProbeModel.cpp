#include "ProbeModel.h"

#include <oleauto.h>

#include <algorithm>
#include <cstring>

#include "ComHolders.h"
#include "StandinFaults.h"

CRecordModel::CRecordModel()
{
    std::memset(&m_record, 0, sizeof(m_record));
}

void CRecordModel::Read(const std::string& strRequest)
{
    std::memcpy(&m_record, strRequest.data(), std::min(strRequest.size(), sizeof(m_record)));
}

void CRecordModel::Answer(HRESULT hrResult, bool fFirewallOn)
{
    m_record.hrResult = hrResult;
    m_record.bFirewallOn = fFirewallOn ? 1 : 0;
}

std::wstring CRecordModel::Name() const
{
    std::wstring strName;
    for (WCHAR ch : m_record.szConnection)
    {
        if (ch == L'\0')
            break;
        strName.push_back(ch);
    }
    return strName;
}

std::string CRecordModel::NameBytes() const
{
    return Bytes().substr(4, 132);
}

std::string CRecordModel::Bytes() const
{
    return std::string(reinterpret_cast<const char*>(&m_record), sizeof(m_record));
}

bool IsListedIn(const Standin::CList& list, const std::wstring& strName)
{
    CUniqueBstr bstrName(::SysAllocStringLen(strName.data(), static_cast<UINT>(strName.size())));
    for (const Standin::CEntry& entry : list.entries)
    {
        if (entry.vt != VT_BSTR)
            continue;
        CUniqueBstr bstrEntry(
            ::SysAllocStringLen(entry.strValue.data(), static_cast<UINT>(entry.strValue.size())));
        if (::VarBstrCmp(bstrName.Get(), bstrEntry.Get(), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ)
            return true;
    }
    return false;
}

bool IsListedInCurrentProfile(const Standin::CState& state, const std::wstring& strName)
{
    for (long lProfile : kProfileWalk)
    {
        if ((state.lMask & lProfile) && IsListedIn(state.ListOf(lProfile), strName))
            return true;
    }
    return false;
}

CFirewallModel::CFirewallModel(const Standin::CState& state) : m_state(state), m_hrCreate(S_OK)
{
    const Standin::CFaultOutcome outcome = Standin::ConsumeFault(&m_state.faults, Standin::ECall::Create, 0);
    if (outcome.fFired)
        m_hrCreate = outcome.hr;
}

CAnswer CFirewallModel::Ask(const std::wstring& strName)
{
    if (FAILED(m_hrCreate))
        return {m_hrCreate, true};

    HRESULT hrFirst = S_OK;
    auto keepFirst = [&hrFirst](const Standin::CFaultOutcome& outcome) {
        if (outcome.fFired && FAILED(outcome.hr) && SUCCEEDED(hrFirst))
            hrFirst = outcome.hr;
        return outcome.fFired;
    };
    const bool fMaskFailed = keepFirst(Standin::ConsumeFault(&m_state.faults, Standin::ECall::Mask, 0));
    const long lMask = fMaskFailed ? 0 : m_state.lMask;
    for (long lProfile : kProfileWalk)
    {
        if (!(lMask & lProfile))
            continue;
        if (keepFirst(Standin::ConsumeFault(&m_state.faults, Standin::ECall::Get, lProfile)))
            continue;
        if (IsListedIn(m_state.ListOf(lProfile), strName))
            return {hrFirst, false};
    }
    return {hrFirst, true};
}

bool ParseReply(const std::string& strReply, FirewallPipeMessage* pReply)
{
    if (strReply.size() != sizeof(*pReply))
        return false;
    std::memcpy(pReply, strReply.data(), sizeof(*pReply));
    return true;
}
