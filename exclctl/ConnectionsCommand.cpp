#include "Commands.h"
#include "ConnectionMatch.h"
#include "Connections.h"
#include "Escaping.h"
#include "SessionFailure.h"
#include "Reconcile.h"
#include "exclhost.h"

using namespace ExclHostImpl; // the library's connections, until exclctl has them from the header

namespace
{
void Fail(CResult* pResult, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    if (!pResult->Ok())
        return;
    pResult->failure.status = status;
    pResult->failure.hr = hr;
    pResult->failure.strWhat = strWhat;
}

// Every list entry, of every profile, that names none of the connections by
// the lists' rule; one that names one in another case says which.
HRESULT FindStale(const CPolicyView& policy, const std::vector<CConnection>& connections,
                  std::vector<CStaleEntry>* pStale)
{
    for (const auto& profile : policy.profiles)
    {
        for (const auto& entry : profile.entries)
        {
            if (!entry.IsName())
                continue;
            CConnectionMatch match;
            const HRESULT hr = ConnectionMatch::Find(entry.strName, connections, &match);
            if (FAILED(hr))
                return hr;
            if (match.match == EConnectionMatch::Exact)
                continue;
            CStaleEntry stale;
            stale.lProfile = profile.lType;
            stale.strName = entry.strName;
            if (match.match == EConnectionMatch::OtherCase)
                stale.strOtherCase = match.strConnection;
            pStale->push_back(stale);
        }
    }
    return S_OK;
}

// Each connection asked of the query server in one session, so that the
// answer is the server's own rule. A name the pipe cannot carry is not asked.
void AskServer(const CCommand& cmd, std::vector<CConnectionView>* pConnections, CResult* pResult)
{
    std::wstring strExclprobe;
    if (!ProgramPath(cmd, cmd.strExclprobe, L"exclprobe.exe", &strExclprobe, pResult))
        return;
    EXCLHOST_SESSION hSession = nullptr;
    const HRESULT hrOpen = ExclHostOpenSession(strExclprobe.c_str(), nullptr, &hSession);
    if (FAILED(hrOpen))
    {
        // Each row says why it was not asked, as the failure does.
        Fail(pResult, kExitServerNotAvailable, hrOpen, SessionOpenFailure(hrOpen, strExclprobe));
        for (auto& connection : *pConnections)
            connection.hrAsked = hrOpen;
        return;
    }
    for (auto& connection : *pConnections)
    {
        connection.hrAsked = ExclHostCheckName(connection.strName.c_str(), EXCLHOST_NAME_FOR_QUERY);
        if (FAILED(connection.hrAsked))
            continue;
        BOOL fOn = TRUE;
        connection.hrAsked = ExclHostQuery(hSession, connection.strName.c_str(), &connection.hrResult, &fOn);
        if (FAILED(connection.hrAsked))
        {
            // The session is over: the connections after it are not asked.
            Fail(pResult, kExitConnectionsFailed, connection.hrAsked, L"query for " + Quoted(connection.strName) +
                                                                          L" failed");
            break;
        }
        connection.fFirewallOn = fOn != FALSE;
        if (FAILED(connection.hrResult))
            Fail(pResult, kExitConnectionsFailed, connection.hrResult,
                 L"not every list could be read for " + Quoted(connection.strName));
    }
    const HRESULT hrClose = ExclHostCloseSession(hSession);
    // A server that is still leaving does not change the answers it gave.
    if (FAILED(hrClose) && hrClose != EXCLHOST_E_SERVER_STILL_RUNNING)
        Fail(pResult, kExitConnectionsFailed, hrClose, L"the query session could not be closed");
}
} // namespace

CResult RunConnectionsCommand(const CCommand& cmd)
{
    CResult result;
    result.command = ECommand::Connections;
    CConnectionsOutcome& outcome = result.outcome.emplace<CConnectionsOutcome>();
    std::vector<CConnection> connections;
    const HRESULT hrList = Connections::List(&connections);
    if (FAILED(hrList))
    {
        Fail(&result, kExitConnectionsFailed, hrList, L"cannot list the machine's connections");
        return result;
    }
    for (const auto& connection : connections)
    {
        CConnectionView view;
        view.strAdapterGuid = connection.strAdapterGuid;
        view.strName = connection.strName;
        view.strDescription = connection.strDescription;
        view.strType = Connections::TypeWord(connection.ulIfType);
        view.fUp = connection.fUp;
        outcome.connections.push_back(view);
    }
    outcome.policy = ReadPolicy();
    if (FAILED(outcome.policy.hr))
    {
        Fail(&result, kExitConnectionsFailed, outcome.policy.hr, L"cannot read the firewall policy");
        return result;
    }
    for (const auto& profile : outcome.policy.profiles)
    {
        if (FAILED(profile.hrList))
            Fail(&result, kExitConnectionsFailed, profile.hrList,
                 std::wstring(L"the ") + profile.pszName + L" list cannot be read");
    }
    const HRESULT hrStale = FindStale(outcome.policy, connections, &outcome.stale);
    if (FAILED(hrStale))
        Fail(&result, kExitInternalError, hrStale, L"cannot compare the lists with the connections");
    ReadRecordForConnections(cmd, &outcome, &result);
    AskServer(cmd, &outcome.connections, &result);
    return result;
}
