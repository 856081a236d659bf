// The C interface: argument checks, the options as the caller's cbSize gives
// them, the outcome recorded for the calling thread at every exit, and no C++
// exception across the boundary (each function ends in Boundary.h's catch).

#include <cstddef>
#include <cstring>
#include <memory>

#include <cwchar>

#include "Boundary.h"
#include "Connections.h"
#include "ConnectionsBlock.h"
#include "ErrorInfo.h"
#include "FenceCheck.h"
#include "NameRules.h"
#include "PolicyBlock.h"
#include "PolicyRead.h"
#include "QuerySession.h"
#include "ReconcileRun.h"
#include "RestoreRun.h"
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
static_assert(sizeof(EXCLHOST_RESTORE_OPTIONS) == 32 && sizeof(EXCLHOST_RESTORE_STEP) == 1160 &&
                  sizeof(EXCLHOST_RESTORE_RESULT) == 32,
              "the version-1.3 restore structures keep the sizes the guide gives");
static_assert(ARRAYSIZE(EXCLHOST_SET_RESULT{}.aProfiles) == EXCLHOST_PROFILE_COUNT, "one change per profile");
static_assert(sizeof(EXCLHOST_FENCE) == 48 && sizeof(EXCLHOST_FENCE_ADAPTER) == 32,
              "the version-1.3 fence's structures keep their sizes");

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

// A restore's options: every field is 1.3's, so there is one size.
bool TakeRestoreOptions(const EXCLHOST_RESTORE_OPTIONS* pOptions, CRestoreParameters* pParams)
{
    if (!pOptions)
        return true;
    constexpr DWORD kKnownFlags = EXCLHOST_RESTORE_WHAT_IF | EXCLHOST_RESTORE_REMOVE_FOLDER;
    if (pOptions->cbSize != sizeof(*pOptions) || (pOptions->dwFlags & ~kKnownFlags) != 0)
        return false;
    if (!TakeTimeout(pOptions->dwLockTimeoutMs, &pParams->set.dwLockTimeoutMs) ||
        !TakeTimeout(pOptions->dwRunTimeoutMs, &pParams->set.dwRunTimeoutMs) ||
        !TakeTimeout(pOptions->dwPolicyTimeoutMs, &pParams->set.dwPolicyTimeoutMs))
        return false;
    pParams->set.fWhatIf = (pOptions->dwFlags & EXCLHOST_RESTORE_WHAT_IF) != 0;
    pParams->fRemoveFolder = (pOptions->dwFlags & EXCLHOST_RESTORE_REMOVE_FOLDER) != 0;
    if (pOptions->pszTool)
        pParams->strTool = pOptions->pszTool;
    return true;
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

// The detail of a session opened where the platform has no private
// namespaces (exclhost.h, ExclHostOpenSession).
constexpr wchar_t kFallbackTurnDetail[] =
    L"no private namespaces: the query turn is Global\\ExclHostQueryServerStart, which any account could make first";

// The program a start failure, a run left behind or a held lock is about.
const wchar_t* ProgramDetail(HRESULT hr, LPCWSTR pszPath)
{
    return hr == EXCLHOST_E_START_FAILED || hr == EXCLHOST_E_SET_TIMEOUT || hr == EXCLHOST_E_LOCK_TIMEOUT ||
                   hr == EXCLHOST_E_NOT_QUERY_SERVER || hr == EXCLHOST_E_NOT_SET_TOOL
               ? pszPath
               : nullptr;
}
} // namespace

extern "C" DWORD WINAPI ExclHostGetVersion(void)
try
{
    return EXCLHOST_VERSION;
}
EXCLHOST_CATCH_RETURN_VALUE(EXCLHOST_VERSION)

extern "C" HRESULT WINAPI ExclHostGetLastErrorInfo(EXCLHOST_ERROR_INFO* pInfo)
try
{
    if (!pInfo || pInfo->cbSize != sizeof(*pInfo))
        return E_INVALIDARG;
    return ErrorInfo::Get(pInfo);
}
EXCLHOST_CATCH_RETURN_UNRECORDED()

extern "C" HRESULT WINAPI ExclHostCheckName(LPCWSTR pszConnection, DWORD dwFor)
try
{
    if (!pszConnection || dwFor == 0 || (dwFor & ~(EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY)) != 0)
        return Recorded(E_INVALIDARG);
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
EXCLHOST_CATCH_RETURN()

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
    const HRESULT hr = RecordedSet::SetWithRecord(pszExclsetPath, pszConnection, pszAdapterGuid, fFirewallOn != FALSE,
                                                  fReport, params, &outcome);
    if (pResult)
        PutResult(outcome, pResult);
    if (IsRecordRefusal(hr))
        return hr;
    ErrorInfo::Record(hr, outcome.run.dwWin32Error, outcome.run.dwProcessId,
                      outcome.run.strDetail.empty() ? ProgramDetail(hr, pszExclsetPath)
                                                    : outcome.run.strDetail.c_str());
    return hr;
}

// A set that met a fault: the caller's result, of a size it knows, says that
// nothing is known of the lists.
auto PutSetFault(EXCLHOST_SET_RESULT* pResult)
{
    return [pResult](HRESULT hr) noexcept {
        if (!pResult || !IsKnownResultSize(pResult->cbSize))
            return;
        CRecordedSetOutcome outcome;
        outcome.result.hrReport = hr;
        PutResult(outcome, pResult);
    };
}
} // namespace

extern "C" HRESULT WINAPI ExclHostSetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, BOOL fFirewallOn,
                                              const EXCLHOST_SET_OPTIONS* pOptions, EXCLHOST_SET_RESULT* pResult)
try
{
    return SetFirewall(pszExclsetPath, pszConnection, nullptr, fFirewallOn, pOptions, pResult);
}
EXCLHOST_CATCH_RETURN_AFTER(PutSetFault(pResult))

extern "C" HRESULT WINAPI ExclHostSetFirewallForAdapter(LPCWSTR pszExclsetPath, LPCWSTR pszAdapterGuid,
                                                        BOOL fFirewallOn, const EXCLHOST_SET_OPTIONS* pOptions,
                                                        EXCLHOST_SET_RESULT* pResult)
try
{
    if (!pszAdapterGuid)
        return Recorded(E_INVALIDARG);
    // A string of no GUID's form can name no adapter: the caller's mistake,
    // not the machine's state.
    static const wchar_t kForm[] = L"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    bool fForm = std::wcslen(pszAdapterGuid) == ARRAYSIZE(kForm) - 1;
    for (size_t i = 0; fForm && kForm[i]; ++i)
    {
        const wchar_t ch = pszAdapterGuid[i];
        const bool fHex = (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F');
        fForm = kForm[i] == L'X' ? fHex : ch == kForm[i];
    }
    if (!fForm)
        return Recorded(EXCLHOST_E_ADAPTER_GUID_INVALID);
    return SetFirewall(pszExclsetPath, nullptr, pszAdapterGuid, fFirewallOn, pOptions, pResult);
}
EXCLHOST_CATCH_RETURN_AFTER(PutSetFault(pResult))

extern "C" HRESULT WINAPI ExclHostOpenSession(LPCWSTR pszExclprobePath, const EXCLHOST_SESSION_OPTIONS* pOptions,
                                              EXCLHOST_SESSION* phSession)
try
{
    if (!phSession)
        return Recorded(E_INVALIDARG);
    *phSession = nullptr;
    CSessionParameters params;
    if (!TakeSessionOptions(pOptions, &params) || (pszExclprobePath && !*pszExclprobePath))
        return Recorded(E_INVALIDARG);
    DWORD dwWin32Error = 0;
    const wchar_t* pszDetail = nullptr;
    std::unique_ptr<EXCLHOST_SESSION_> pSession(new EXCLHOST_SESSION_(params));
    const HRESULT hr = pSession->session.Open(pszExclprobePath, &dwWin32Error);
    if (SUCCEEDED(hr))
    {
        // Served either way; the host may want to know that the turn was
        // one any account could have made first.
        if (pSession->session.UsedFallbackTurn())
            pszDetail = kFallbackTurnDetail;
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
    return Recorded(hr, dwWin32Error, SUCCEEDED(hr) ? pszDetail : ProgramDetail(hr, pszExclprobePath));
}
EXCLHOST_CATCH_RETURN()

extern "C" HRESULT WINAPI ExclHostQuery(EXCLHOST_SESSION hSession, LPCWSTR pszConnection, HRESULT* phrResult,
                                        BOOL* pfFirewallOn)
try
{
    if (!hSession || !pszConnection || !phrResult || !pfFirewallOn)
        return Recorded(E_INVALIDARG);
    return Recorded(hSession->session.Query(pszConnection, phrResult, pfFirewallOn));
}
EXCLHOST_CATCH_RETURN()

extern "C" HRESULT WINAPI ExclHostCloseSession(EXCLHOST_SESSION hSession)
try
{
    if (!hSession)
        return Recorded(S_OK);
    const HRESULT hr = hSession->session.Close();
    delete hSession;
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" HRESULT WINAPI ExclHostReadPolicy(DWORD dwTimeoutMs, EXCLHOST_POLICY** ppPolicy)
try
{
    if (!ppPolicy)
        return Recorded(E_INVALIDARG);
    *ppPolicy = nullptr;
    DWORD dwBound = EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS;
    if (!TakeTimeout(dwTimeoutMs, &dwBound))
        return Recorded(E_INVALIDARG);
    CPolicySnapshot snapshot;
    HRESULT hr = ReadPolicySnapshot(dwBound, &snapshot);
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
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreePolicy(EXCLHOST_POLICY* pPolicy)
try
{
    FreePolicyBlock(pPolicy);
}
EXCLHOST_CATCH_RETURN_VALUE()

extern "C" HRESULT WINAPI ExclHostListConnections(EXCLHOST_CONNECTIONS** ppConnections)
try
{
    if (!ppConnections)
        return Recorded(E_INVALIDARG);
    *ppConnections = nullptr;
    std::vector<CConnection> connections;
    HRESULT hr = Connections::List(&connections);
    if (SUCCEEDED(hr))
        hr = PackConnections(connections, ppConnections);
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreeConnections(EXCLHOST_CONNECTIONS* pConnections)
try
{
    FreeConnectionsBlock(pConnections);
}
EXCLHOST_CATCH_RETURN_VALUE()

extern "C" HRESULT WINAPI ExclHostReconcile(LPCWSTR pszExclsetPath, const EXCLHOST_SET_OPTIONS* pOptions,
                                            EXCLHOST_RECONCILE_RESULT** ppResult)
try
{
    if (!ppResult)
        return Recorded(E_INVALIDARG);
    *ppResult = nullptr;
    CSetParameters params;
    if (!pszExclsetPath || !*pszExclsetPath || !TakeSetOptions(pOptions, &params))
        return Recorded(E_INVALIDARG);
    std::vector<EXCLHOST_RECONCILE_STEP> steps;
    HRESULT hrRecord = S_FALSE;
    HRESULT hr = ReconcileRun::ReconcileWithAdapters(pszExclsetPath, params, &steps, &hrRecord);
    if (SUCCEEDED(hr))
    {
        const HRESULT hrPack = ReconcileRun::Pack(steps, hrRecord, ppResult);
        if (FAILED(hrPack))
            hr = hrPack;
    }
    if (IsRecordRefusal(hr))
        return hr;
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreeReconcile(EXCLHOST_RECONCILE_RESULT* pResult)
try
{
    ReconcileRun::FreeBlock(pResult);
}
EXCLHOST_CATCH_RETURN_VALUE()

extern "C" HRESULT WINAPI ExclHostReadRecord(EXCLHOST_RECORD** ppRecord)
try
{
    if (!ppRecord)
        return Recorded(E_INVALIDARG);
    *ppRecord = nullptr;
    std::wstring strPath;
    std::vector<CAdapterRecord> records;
    HRESULT hr = AdapterRecord::Path(&strPath);
    if (SUCCEEDED(hr))
        hr = AdapterRecord::Load(strPath, &records);
    if (SUCCEEDED(hr))
        hr = RecordBlock::Pack(records, ppRecord);
    if (IsRecordRefusal(hr))
        return hr;
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreeRecord(EXCLHOST_RECORD* pRecord)
try
{
    RecordBlock::Free(pRecord);
}
EXCLHOST_CATCH_RETURN_VALUE()

extern "C" HRESULT WINAPI ExclHostRestore(LPCWSTR pszExclsetPath, const EXCLHOST_RESTORE_OPTIONS* pOptions,
                                          EXCLHOST_RESTORE_RESULT** ppResult)
try
{
    if (!ppResult)
        return Recorded(E_INVALIDARG);
    *ppResult = nullptr;
    CRestoreParameters params;
    if (!pszExclsetPath || !*pszExclsetPath || !TakeRestoreOptions(pOptions, &params))
        return Recorded(E_INVALIDARG);
    std::vector<EXCLHOST_RESTORE_STEP> steps;
    CRestoreTotals totals;
    HRESULT hr = RestoreRun::Restore(pszExclsetPath, params, &steps, &totals);
    if (SUCCEEDED(hr))
    {
        const HRESULT hrPack = RestoreRun::Pack(steps, totals, ppResult);
        if (FAILED(hrPack))
            hr = hrPack;
    }
    if (IsRecordRefusal(hr))
        return hr;
    return Recorded(hr);
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreeRestore(EXCLHOST_RESTORE_RESULT* pResult)
try
{
    RestoreRun::FreeBlock(pResult);
}
EXCLHOST_CATCH_RETURN_VALUE()

extern "C" HRESULT WINAPI ExclHostReadFence(EXCLHOST_FENCE** ppFence)
try
{
    if (!ppFence)
        return Recorded(E_INVALIDARG);
    *ppFence = nullptr;
    return Recorded(FenceCheck::Read(ppFence));
}
EXCLHOST_CATCH_RETURN()

extern "C" void WINAPI ExclHostFreeFence(EXCLHOST_FENCE* pFence)
try
{
    FenceCheck::FreeBlock(pFence);
}
EXCLHOST_CATCH_RETURN_VALUE()
