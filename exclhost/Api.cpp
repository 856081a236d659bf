// The C interface: argument checks, the options as the caller's cbSize gives
// them, the outcome recorded for the calling thread at every exit, and no C++
// exception across the boundary.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include <cwchar>

#include "Connections.h"
#include "ConnectionsBlock.h"
#include "ErrorInfo.h"
#include "NameRules.h"
#include "PolicyBlock.h"
#include "PolicyRead.h"
#include "QuerySession.h"
#include "ReconcileRun.h"
#include "RecordBlock.h"
#include "RecordedSet.h"
#include "SetRun.h"
#include "exclhost.h"

// The one file outside the library's namespace besides the error texts: the
// functions of the C interface, over the internals.
using namespace ExclHostImpl;

// The handle a host holds is the session object itself.
struct EXCLHOST_SESSION_
{
    explicit EXCLHOST_SESSION_(const CSessionParameters& params) : session(params) {}
    CQuerySession session;
};

// The sizes the integration guide's .NET declarations give.
static_assert(sizeof(EXCLHOST_SET_OPTIONS) == 20 && sizeof(EXCLHOST_SET_RESULT) == 576 &&
                  sizeof(EXCLHOST_SESSION_OPTIONS) == 20 && sizeof(EXCLHOST_ERROR_INFO) == 536,
              "the version-1.1 structures keep their sizes");
static_assert(offsetof(EXCLHOST_SET_OPTIONS, dwFlags) == EXCLHOST_SET_OPTIONS_V1_0_SIZE &&
                  offsetof(EXCLHOST_SET_RESULT, hrReport) == EXCLHOST_SET_RESULT_V1_0_SIZE,
              "version 1.1 only appends to the 1.0 structures");
static_assert(offsetof(EXCLHOST_SET_RESULT, hrRecord) == EXCLHOST_SET_RESULT_V1_1_SIZE,
              "version 1.2 only appends to the 1.1 result");
static_assert(sizeof(EXCLHOST_CONNECTIONS) == 16 && sizeof(EXCLHOST_CONNECTION) == 32 &&
                  sizeof(EXCLHOST_RECONCILE_RESULT) == 24 && sizeof(EXCLHOST_RECONCILE_STEP) == 1264,
              "the version-1.2 structures keep their sizes");
static_assert(ARRAYSIZE(EXCLHOST_SET_RESULT{}.aProfiles) == EXCLHOST_PROFILE_COUNT, "one change per profile");

namespace
{
HRESULT Recorded(HRESULT hr, DWORD dwWin32Error = 0, const wchar_t* pszDetail = nullptr)
{
    ErrorInfo::Record(hr, dwWin32Error, 0, pszDetail);
    return hr;
}

// The record's own failures leave their details (the line and fault, the
// path) in the thread's record themselves.
bool IsRecordRefusal(HRESULT hr)
{
    return hr == EXCLHOST_E_RECORD_DAMAGED || hr == EXCLHOST_E_RECORD_NOT_PROTECTED;
}

// One bound as the caller gave it. INFINITE is refused: every wait is bounded.
bool TakeTimeout(DWORD dwGiven, DWORD* pdwBound)
{
    if (dwGiven == INFINITE)
        return false;
    if (dwGiven != EXCLHOST_TIMEOUT_DEFAULT)
        *pdwBound = dwGiven;
    return true;
}

// The set options of 1.0 end before the flags: those give the defaults.
bool TakeSetOptions(const EXCLHOST_SET_OPTIONS* pOptions, CSetParameters* pParams)
{
    if (!pOptions)
        return true;
    const bool fV1_1 = pOptions->cbSize == sizeof(*pOptions);
    if (!fV1_1 && pOptions->cbSize != EXCLHOST_SET_OPTIONS_V1_0_SIZE)
        return false;
    if (!TakeTimeout(pOptions->dwLockTimeoutMs, &pParams->dwLockTimeoutMs) ||
        !TakeTimeout(pOptions->dwRunTimeoutMs, &pParams->dwRunTimeoutMs))
        return false;
    if (!fV1_1)
        return true;
    if ((pOptions->dwFlags & ~EXCLHOST_SET_WHAT_IF) != 0)
        return false;
    pParams->fWhatIf = (pOptions->dwFlags & EXCLHOST_SET_WHAT_IF) != 0;
    return TakeTimeout(pOptions->dwPolicyTimeoutMs, &pParams->dwPolicyTimeoutMs);
}

bool IsKnownResultSize(DWORD cbSize)
{
    return cbSize == sizeof(EXCLHOST_SET_RESULT) || cbSize == EXCLHOST_SET_RESULT_V1_1_SIZE ||
           cbSize == EXCLHOST_SET_RESULT_V1_0_SIZE;
}

// The 1.2 fields.
void PutRecord(HRESULT hrRecord, const std::wstring& strConnection, EXCLHOST_SET_RESULT* pResult)
{
    pResult->hrRecord = hrRecord;
    const size_t cch = strConnection.size() < ARRAYSIZE(pResult->szConnection) ? strConnection.size() : 0;
    std::wmemcpy(pResult->szConnection, strConnection.data(), cch);
    pResult->szConnection[cch] = L'\0';
}

// The caller's structure, as far as its size goes: the set filled a whole one.
void PutResult(const CRecordedSetOutcome& outcome, EXCLHOST_SET_RESULT* pResult)
{
    EXCLHOST_SET_RESULT result = outcome.result;
    result.cbSize = pResult->cbSize;
    result.dwExitCode = outcome.run.dwExitCode;
    PutRecord(outcome.hrRecord, outcome.strConnection, &result);
    std::memcpy(pResult, &result, pResult->cbSize);
}

bool TakeSessionOptions(const EXCLHOST_SESSION_OPTIONS* pOptions, CSessionParameters* pParams)
{
    if (!pOptions)
        return true;
    return pOptions->cbSize == sizeof(*pOptions) &&
           TakeTimeout(pOptions->dwStartTimeoutMs, &pParams->dwStartTimeoutMs) &&
           TakeTimeout(pOptions->dwBusyTimeoutMs, &pParams->dwBusyTimeoutMs) &&
           TakeTimeout(pOptions->dwReplyTimeoutMs, &pParams->dwReplyTimeoutMs) &&
           TakeTimeout(pOptions->dwCloseTimeoutMs, &pParams->dwCloseTimeoutMs);
}

// The program a start failure, a run left behind or a held lock is about.
const wchar_t* ProgramDetail(HRESULT hr, LPCWSTR pszPath)
{
    return hr == EXCLHOST_E_START_FAILED || hr == EXCLHOST_E_SET_TIMEOUT || hr == EXCLHOST_E_LOCK_TIMEOUT ||
                   hr == EXCLHOST_E_NOT_QUERY_SERVER
               ? pszPath
               : nullptr;
}
} // namespace

extern "C" DWORD WINAPI ExclHostGetVersion(void)
{
    return EXCLHOST_VERSION;
}

extern "C" HRESULT WINAPI ExclHostGetLastErrorInfo(EXCLHOST_ERROR_INFO* pInfo)
{
    if (!pInfo || pInfo->cbSize != sizeof(*pInfo))
        return E_INVALIDARG;
    return ErrorInfo::Get(pInfo);
}

extern "C" HRESULT WINAPI ExclHostCheckName(LPCWSTR pszConnection, DWORD dwFor)
{
    if (!pszConnection || dwFor == 0 || (dwFor & ~(EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY)) != 0)
        return Recorded(E_INVALIDARG);
    try
    {
        if (dwFor & EXCLHOST_NAME_FOR_SET)
        {
            std::string strAnsi;
            const HRESULT hr = NameRules::ForSet(pszConnection, &strAnsi);
            if (FAILED(hr))
                return Recorded(hr);
        }
        size_t cch = 0;
        return Recorded((dwFor & EXCLHOST_NAME_FOR_QUERY) ? NameRules::ForQuery(pszConnection, &cch) : S_OK);
    }
    catch (...)
    {
        return Recorded(E_OUTOFMEMORY); // a std::string of 254 bytes is all that can fail
    }
}

namespace
{
// A set by name (pszAdapterGuid null) or by adapter, as the C interface takes it.
HRESULT SetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, LPCWSTR pszAdapterGuid, BOOL fFirewallOn,
                    const EXCLHOST_SET_OPTIONS* pOptions, EXCLHOST_SET_RESULT* pResult)
{
    if (pResult && !IsKnownResultSize(pResult->cbSize))
        return Recorded(E_INVALIDARG);
    // Only a result of the 1.1 size or later asks for the report.
    const bool fReport = pResult && pResult->cbSize >= EXCLHOST_SET_RESULT_V1_1_SIZE;
    CRecordedSetOutcome outcome;
    CSetParameters params;
    if (!pszExclsetPath || !*pszExclsetPath || (!pszAdapterGuid && !pszConnection) ||
        (pszAdapterGuid && !*pszAdapterGuid) || !TakeSetOptions(pOptions, &params) || (params.fWhatIf && !fReport))
    {
        outcome.result.hrReport = E_INVALIDARG;
        if (pResult)
            PutResult(outcome, pResult);
        return Recorded(E_INVALIDARG);
    }
    HRESULT hr = E_UNEXPECTED;
    try
    {
        hr = RecordedSet::SetWithRecord(pszExclsetPath, pszConnection, pszAdapterGuid, fFirewallOn != FALSE, fReport,
                                        params, &outcome);
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
        outcome.result = CRecordedSetOutcome().result;
        outcome.result.hrReport = hr;
    }
    if (pResult)
        PutResult(outcome, pResult);
    if (IsRecordRefusal(hr))
        return hr;
    ErrorInfo::Record(hr, outcome.run.dwWin32Error, outcome.run.dwProcessId, ProgramDetail(hr, pszExclsetPath));
    return hr;
}
} // namespace

extern "C" HRESULT WINAPI ExclHostSetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, BOOL fFirewallOn,
                                              const EXCLHOST_SET_OPTIONS* pOptions, EXCLHOST_SET_RESULT* pResult)
{
    return SetFirewall(pszExclsetPath, pszConnection, nullptr, fFirewallOn, pOptions, pResult);
}

extern "C" HRESULT WINAPI ExclHostSetFirewallForAdapter(LPCWSTR pszExclsetPath, LPCWSTR pszAdapterGuid,
                                                        BOOL fFirewallOn, const EXCLHOST_SET_OPTIONS* pOptions,
                                                        EXCLHOST_SET_RESULT* pResult)
{
    if (!pszAdapterGuid)
        return Recorded(E_INVALIDARG);
    return SetFirewall(pszExclsetPath, nullptr, pszAdapterGuid, fFirewallOn, pOptions, pResult);
}

extern "C" HRESULT WINAPI ExclHostOpenSession(LPCWSTR pszExclprobePath, const EXCLHOST_SESSION_OPTIONS* pOptions,
                                              EXCLHOST_SESSION* phSession)
{
    if (!phSession)
        return Recorded(E_INVALIDARG);
    *phSession = nullptr;
    CSessionParameters params;
    if (!TakeSessionOptions(pOptions, &params) || (pszExclprobePath && !*pszExclprobePath))
        return Recorded(E_INVALIDARG);
    DWORD dwWin32Error = 0;
    HRESULT hr = E_UNEXPECTED;
    try
    {
        std::unique_ptr<EXCLHOST_SESSION_> pSession(new EXCLHOST_SESSION_(params));
        hr = pSession->session.Open(pszExclprobePath, &dwWin32Error);
        if (SUCCEEDED(hr))
        {
            *phSession = pSession.release();
        }
        else if (hr == EXCLHOST_E_SERVER_NOT_TRUSTED)
        {
            // What held the pipe, for the host to say; Open has ended any
            // server it started.
            const CServerIdentity& refused = pSession->session.RefusedServer();
            ErrorInfo::Record(hr, dwWin32Error, refused.dwProcessId, refused.strImage.c_str());
            return hr;
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    return Recorded(hr, dwWin32Error, ProgramDetail(hr, pszExclprobePath));
}

extern "C" HRESULT WINAPI ExclHostQuery(EXCLHOST_SESSION hSession, LPCWSTR pszConnection, HRESULT* phrResult,
                                        BOOL* pfFirewallOn)
{
    if (!hSession || !pszConnection || !phrResult || !pfFirewallOn)
        return Recorded(E_INVALIDARG);
    return Recorded(hSession->session.Query(pszConnection, phrResult, pfFirewallOn));
}

extern "C" HRESULT WINAPI ExclHostCloseSession(EXCLHOST_SESSION hSession)
{
    if (!hSession)
        return Recorded(S_OK);
    const HRESULT hr = hSession->session.Close();
    delete hSession;
    return Recorded(hr);
}

extern "C" HRESULT WINAPI ExclHostReadPolicy(DWORD dwTimeoutMs, EXCLHOST_POLICY** ppPolicy)
{
    if (!ppPolicy)
        return Recorded(E_INVALIDARG);
    *ppPolicy = nullptr;
    DWORD dwBound = EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS;
    if (!TakeTimeout(dwTimeoutMs, &dwBound))
        return Recorded(E_INVALIDARG);
    HRESULT hr = E_UNEXPECTED;
    try
    {
        CPolicySnapshot snapshot;
        hr = ReadPolicySnapshot(dwBound, &snapshot);
        if (SUCCEEDED(hr))
            hr = PackPolicy(snapshot, ppPolicy);
        if (SUCCEEDED(hr))
        {
            for (const auto& list : snapshot.lists)
            {
                if (FAILED(list.hrList))
                    hr = S_FALSE;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    return Recorded(hr);
}

extern "C" void WINAPI ExclHostFreePolicy(EXCLHOST_POLICY* pPolicy)
{
    FreePolicyBlock(pPolicy);
}

extern "C" HRESULT WINAPI ExclHostListConnections(EXCLHOST_CONNECTIONS** ppConnections)
{
    if (!ppConnections)
        return Recorded(E_INVALIDARG);
    *ppConnections = nullptr;
    HRESULT hr = E_UNEXPECTED;
    try
    {
        std::vector<CConnection> connections;
        hr = Connections::List(&connections);
        if (SUCCEEDED(hr))
            hr = PackConnections(connections, ppConnections);
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    return Recorded(hr);
}

extern "C" void WINAPI ExclHostFreeConnections(EXCLHOST_CONNECTIONS* pConnections)
{
    FreeConnectionsBlock(pConnections);
}

extern "C" HRESULT WINAPI ExclHostReconcile(LPCWSTR pszExclsetPath, const EXCLHOST_SET_OPTIONS* pOptions,
                                            EXCLHOST_RECONCILE_RESULT** ppResult)
{
    if (!ppResult)
        return Recorded(E_INVALIDARG);
    *ppResult = nullptr;
    CSetParameters params;
    if (!pszExclsetPath || !*pszExclsetPath || !TakeSetOptions(pOptions, &params))
        return Recorded(E_INVALIDARG);
    HRESULT hr = E_UNEXPECTED;
    try
    {
        std::vector<EXCLHOST_RECONCILE_STEP> steps;
        HRESULT hrRecord = S_FALSE;
        hr = ReconcileRun::ReconcileWithAdapters(pszExclsetPath, params, &steps, &hrRecord);
        if (SUCCEEDED(hr))
        {
            const HRESULT hrPack = ReconcileRun::Pack(steps, hrRecord, ppResult);
            if (FAILED(hrPack))
                hr = hrPack;
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    if (IsRecordRefusal(hr))
        return hr;
    return Recorded(hr);
}

extern "C" void WINAPI ExclHostFreeReconcile(EXCLHOST_RECONCILE_RESULT* pResult)
{
    ReconcileRun::FreeBlock(pResult);
}

extern "C" HRESULT WINAPI ExclHostReadRecord(EXCLHOST_RECORD** ppRecord)
{
    if (!ppRecord)
        return Recorded(E_INVALIDARG);
    *ppRecord = nullptr;
    HRESULT hr = E_UNEXPECTED;
    try
    {
        std::wstring strPath;
        std::vector<CAdapterRecord> records;
        hr = AdapterRecord::Path(&strPath);
        if (SUCCEEDED(hr))
            hr = AdapterRecord::Load(strPath, &records);
        if (SUCCEEDED(hr))
            hr = RecordBlock::Pack(records, ppRecord);
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    if (IsRecordRefusal(hr))
        return hr;
    return Recorded(hr);
}

extern "C" void WINAPI ExclHostFreeRecord(EXCLHOST_RECORD* pRecord)
{
    RecordBlock::Free(pRecord);
}
