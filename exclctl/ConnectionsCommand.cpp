#include "ConnectionsCommand.h"

#include "AskNames.h"
#include "CommandLine.h"
#include "Escaping.h"
#include "JsonWriter.h"
#include "MachineConnections.h"
#include "PolicyText.h"
#include "ReconcileCommand.h"
#include "exclhost.h"

namespace
{
// Every list entry, of every profile, that names none of the connections by
// the lists' rule; one that names one in another case says which.
std::vector<CStaleEntry> FindStale(const CPolicyView& policy, const std::vector<CMachineConnection>& connections)
{
    std::vector<CStaleEntry> stale;
    for (const auto& profile : policy.profiles)
    {
        for (const auto& entry : profile.entries)
        {
            if (!entry.IsName())
                continue;
            std::wstring strMatch;
            const ENameMatch match = MatchConnection(entry.strName, connections, &strMatch);
            if (match == ENameMatch::Exact)
                continue;
            CStaleEntry item;
            item.lProfile = profile.lType;
            item.strName = entry.strName;
            if (match == ENameMatch::OtherCase)
                item.strOtherCase = strMatch;
            stale.push_back(item);
        }
    }
    return stale;
}

// Each connection asked of the query server in one session, so that the
// answer is the server's own rule.
void AskServer(const CCommand& cmd, std::vector<CConnectionView>* pConnections, CFailure* pFailure)
{
    std::wstring strExclprobe;
    if (!ProgramPath(cmd.strExclprobe, L"exclprobe.exe", &strExclprobe, pFailure))
        return;
    std::vector<std::wstring> names;
    for (const auto& connection : *pConnections)
        names.push_back(connection.strName);
    const std::vector<CAskedName> asked = AskNames(strExclprobe, names, kExitConnectionsFailed, pFailure);
    for (size_t i = 0; i < asked.size(); ++i)
    {
        CConnectionView& connection = (*pConnections)[i];
        connection.hrAsked = asked[i].hrAsked;
        connection.hrResult = asked[i].hrResult;
        connection.fFirewallOn = asked[i].fFirewallOn;
    }
}

// The record, its entries copied out of the library's block.
void ReadRecord(CConnectionsOutcome* pOutcome, CFailure* pFailure)
{
    EXCLHOST_RECORD* pRecord = nullptr;
    const HRESULT hr = ExclHostReadRecord(&pRecord);
    if (FAILED(hr))
    {
        pFailure->Record(hr == EXCLHOST_E_RECORD_DAMAGED ? kExitRecordDamaged : kExitConnectionsFailed, hr,
                         L"cannot read the record of what was set");
        return;
    }
    // The block's own step between entries: a later library may grow them.
    const BYTE* pbEntry = reinterpret_cast<const BYTE*>(pRecord->pEntries);
    for (DWORD i = 0; i < pRecord->cEntries; ++i, pbEntry += pRecord->cbEntry)
        pOutcome->records.push_back(*reinterpret_cast<const EXCLHOST_RECORD_ENTRY*>(pbEntry));
    ExclHostFreeRecord(pRecord);
}

// What the record's entry means now, as a reconcile would see it.
struct CRecordState
{
    const EXCLHOST_RECORD_ENTRY* pEntry = nullptr;
    const CConnectionView* pAdapter = nullptr; //!< the entry's adapter, when the machine has it
    const CConnectionView* pOther = nullptr;   //!< another adapter that has the name, when the entry's is gone
};

// The record entry that holds a list entry's name in that profile, or none:
// an entry made by hand in a profile the record does not hold is no one's.
CRecordState RecordOf(const CConnectionsOutcome& outcome, const std::wstring& strName, long lProfile)
{
    CRecordState state;
    // The names come from the lists and the record, both written by exclset
    // from one name: the same text.
    for (const auto& entry : outcome.records)
    {
        if (strName == entry.szName && (entry.lProfilesHeld & lProfile) != 0)
        {
            state.pEntry = &entry;
            break;
        }
    }
    if (!state.pEntry)
        return state;
    for (const auto& connection : outcome.connections)
    {
        if (::CompareStringOrdinal(connection.strAdapterGuid.c_str(), -1, state.pEntry->szAdapterGuid, -1, TRUE) ==
            CSTR_EQUAL)
            state.pAdapter = &connection;
        else if (connection.strName == strName)
            state.pOther = &connection;
    }
    return state;
}

const wchar_t* ActionWord(const CRecordState& state)
{
    if (state.pAdapter)
        return state.pAdapter->strName == state.pEntry->szName ? L"keep" : L"rename";
    return state.pOther ? L"removeTaken" : L"remove";
}

std::wstring StateText(const CRecordState& state)
{
    if (state.pAdapter && state.pAdapter->strName == state.pEntry->szName)
        return L"the adapter still has the name";
    if (state.pAdapter)
        return L"the adapter is now named " + Quoted(state.pAdapter->strName);
    if (state.pOther)
        return L"the adapter is gone, and the name is now adapter " + state.pOther->strAdapterGuid + L"'s";
    return L"the adapter is gone";
}

std::wstring RecordedEntriesText(const CConnectionsOutcome& outcome)
{
    if (FAILED(outcome.policy.hr))
        return std::wstring();
    std::wstring str = L"list entries and the record:\n";
    bool fAny = false;
    for (const auto& profile : outcome.policy.profiles)
    {
        for (const auto& entry : profile.entries)
        {
            if (!entry.IsName())
                continue;
            fAny = true;
            str += std::wstring(L"  ") + profile.pszName + L": " + Quoted(entry.strName) + L": ";
            const CRecordState state = RecordOf(outcome, entry.strName, profile.lType);
            str += state.pEntry
                       ? std::wstring(L"recorded for ") + state.pEntry->szAdapterGuid + L", " + StateText(state)
                       : std::wstring(L"not recorded (reconcile leaves it)");
            str += L"\n";
        }
    }
    return fAny ? str : L"list entries and the record: none\n";
}

std::wstring RecordedEntriesJson(const CConnectionsOutcome& outcome)
{
    CJsonArray entries;
    if (FAILED(outcome.policy.hr))
        return entries.Text();
    for (const auto& profile : outcome.policy.profiles)
    {
        for (const auto& entry : profile.entries)
        {
            if (!entry.IsName())
                continue;
            CJsonObject json;
            json.String(L"profile", profile.pszName).String(L"connection", entry.strName);
            const CRecordState state = RecordOf(outcome, entry.strName, profile.lType);
            json.Bool(L"recorded", state.pEntry != nullptr);
            if (state.pEntry)
                json.String(L"adapter", state.pEntry->szAdapterGuid)
                    .Bool(L"adapterHasName", state.pAdapter && state.pAdapter->strName == state.pEntry->szName)
                    .String(L"action", ActionWord(state));
            else
                json.Null(L"adapter").Null(L"adapterHasName").Null(L"action");
            entries.Raw(json.Text());
        }
    }
    return entries.Text();
}
} // namespace

CResult RunConnectionsCommand(const CCommand& cmd)
{
    CResult result;
    CConnectionsOutcome& outcome = result.Emplace<CConnectionsOutcome>();
    std::vector<CMachineConnection> connections;
    const HRESULT hrList = ListMachineConnections(&connections);
    if (FAILED(hrList))
    {
        result.failure.Record(kExitConnectionsFailed, hrList, L"cannot list the machine's connections");
        return result;
    }
    for (const auto& connection : connections)
    {
        CConnectionView view;
        view.strAdapterGuid = connection.strAdapterGuid;
        view.strName = connection.strName;
        view.strDescription = connection.strDescription;
        view.strType = connection.strType;
        view.fUp = connection.fUp;
        outcome.connections.push_back(view);
    }
    outcome.fence = ReadFenceView();
    outcome.policy = ReadPolicy();
    if (!RecordPolicyReadFailure(outcome.policy, kExitConnectionsFailed, &result.failure))
        return result;
    outcome.stale = FindStale(outcome.policy, connections);
    ReadRecord(&outcome, &result.failure);
    AskServer(cmd, &outcome.connections, &result.failure);
    return result;
}

namespace
{
// Said only while a fence is up: with none, every off is allowed, as ever.
std::wstring OffAllowedText(const CFenceView& fence, const std::wstring& strName)
{
    if (SUCCEEDED(fence.hr) && fence.dwState == EXCLHOST_FENCE_NONE)
        return std::wstring();
    std::wstring strPattern;
    switch (OffAllowed(fence, strName, &strPattern))
    {
    case EOffAllowed::Allowed: return L"; off allowed by the fence (" + Quoted(strPattern) + L")";
    case EOffAllowed::Refused: return L"; off refused by the fence";
    case EOffAllowed::Unknown: break;
    }
    return L"; whether the fence allows an off is unknown";
}

std::wstring ConnectionText(const CConnectionView& connection, const CFenceView& fence, const CFailure& failure)
{
    std::wstring str = L"  " + Quoted(connection.strName) + L": ";
    // A server that could not be started or was refused is the run's
    // failure, which names the program: said once, there.
    const bool fSaidByFailure = failure.status == kExitServerNotAvailable && connection.hrAsked == failure.hr &&
                                (failure.hr == EXCLHOST_E_START_FAILED || failure.hr == EXCLHOST_E_SERVER_NOT_TRUSTED ||
                                 failure.hr == EXCLHOST_E_NOT_QUERY_SERVER);
    if (fSaidByFailure)
        str += L"not asked (no query server, as the failure says)";
    else if (FAILED(connection.hrAsked))
        str += L"not asked: " + CodeText(connection.hrAsked);
    else if (connection.IsKnown())
        str += std::wstring(L"firewall ") + (connection.fFirewallOn ? L"on" : L"off");
    else
        str += L"firewall state unknown (not every list could be read: " + CodeText(connection.hrResult) + L")";
    str += OffAllowedText(fence, connection.strName);
    return str + L"  (" + connection.strType + L", " + (connection.fUp ? L"up" : L"down") + L", " +
           Quoted(connection.strDescription) + L", adapter " + connection.strAdapterGuid + L")\n";
}
} // namespace

std::wstring ConnectionsText(const COutcome& outcomeMade, const CFailure& failure)
{
    const CConnectionsOutcome& outcome = OutcomeOf<CConnectionsOutcome>(outcomeMade);
    std::wstring str;
    if (SUCCEEDED(outcome.policy.hr))
        str += CurrentText(outcome.policy);
    str += FenceText(outcome.fence);
    str += L"connections:" + std::wstring(outcome.connections.empty() ? L" none\n" : L"\n");
    for (const auto& connection : outcome.connections)
        str += ConnectionText(connection, outcome.fence, failure);
    if (FAILED(outcome.policy.hr))
        return str;
    str += L"list entries that name no connection here:" + std::wstring(outcome.stale.empty() ? L" none\n" : L"\n");
    for (const auto& stale : outcome.stale)
    {
        str += std::wstring(L"  ") + ProfileWord(stale.lProfile) + L": " + Quoted(stale.strName);
        if (!stale.strOtherCase.empty())
            str += L" (only in another case: " + Quoted(stale.strOtherCase) + L")";
        str += L"\n";
    }
    return str + RecordedEntriesText(outcome);
}

void AddConnectionsJson(const COutcome& outcomeMade, CJsonObject* pJson)
{
    const CConnectionsOutcome& outcome = OutcomeOf<CConnectionsOutcome>(outcomeMade);
    CJsonArray connections;
    for (const auto& connection : outcome.connections)
    {
        CJsonObject json;
        json.String(L"name", connection.strName)
            .String(L"adapter", connection.strAdapterGuid)
            .String(L"description", connection.strDescription)
            .String(L"type", connection.strType)
            .Bool(L"up", connection.fUp)
            .String(L"hrAsked", HexCode(connection.hrAsked));
        if (SUCCEEDED(connection.hrAsked))
            json.String(L"hrResult", HexCode(connection.hrResult));
        else
            json.Null(L"hrResult");
        if (connection.IsKnown())
            json.Bool(L"firewallOn", connection.fFirewallOn);
        else
            json.Null(L"firewallOn");
        std::wstring strPattern;
        const EOffAllowed allowed = OffAllowed(outcome.fence, connection.strName, &strPattern);
        json.Raw(L"offAllowed", OffAllowedJson(allowed));
        if (allowed == EOffAllowed::Allowed && !strPattern.empty())
            json.String(L"offAllowedBy", strPattern);
        else
            json.Null(L"offAllowedBy");
        connections.Raw(json.Text());
    }
    CJsonArray stale;
    for (const auto& entry : outcome.stale)
    {
        CJsonObject json;
        json.String(L"profile", ProfileWord(entry.lProfile)).String(L"name", entry.strName);
        if (entry.strOtherCase.empty())
            json.Null(L"otherCase");
        else
            json.String(L"otherCase", entry.strOtherCase);
        stale.Raw(json.Text());
    }
    pJson->Raw(L"connections", connections.Text());
    AddPolicyJson(outcome.policy, pJson);
    AddFenceJson(outcome.fence, pJson);
    pJson->Raw(L"staleEntries", stale.Text()).Raw(L"listEntries", RecordedEntriesJson(outcome));
}
