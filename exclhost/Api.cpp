// The C interface: argument checks, the options as the caller's cbSize gives
// them, the outcome recorded for the calling thread at every exit, and no C++
// exception across the boundary.

#include <memory>
#include <new>

#include "ErrorInfo.h"
#include "NameRules.h"
#include "PolicyBlock.h"
#include "PolicyRead.h"
#include "QuerySession.h"
#include "SetRun.h"
#include "exclhost.h"

// The handle a host holds is the session object itself.
struct EXCLHOST_SESSION_
{
    explicit EXCLHOST_SESSION_(const CSessionParameters& params) : session(params) {}
    CQuerySession session;
};

// The sizes the integration guide's .NET declarations give.
static_assert(sizeof(EXCLHOST_SET_OPTIONS) == 12 && sizeof(EXCLHOST_SET_RESULT) == 8 &&
                  sizeof(EXCLHOST_SESSION_OPTIONS) == 20 && sizeof(EXCLHOST_ERROR_INFO) == 536,
              "the version-1 structures keep their sizes");

namespace
{
HRESULT Recorded(HRESULT hr, DWORD dwWin32Error = 0, const wchar_t* pszDetail = nullptr)
{
    ErrorInfo::Record(hr, dwWin32Error, 0, pszDetail);
    return hr;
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

// Version 1 knows one size of each structure.
bool TakeSetOptions(const EXCLHOST_SET_OPTIONS* pOptions, CSetParameters* pParams)
{
    if (!pOptions)
        return true;
    return pOptions->cbSize == sizeof(*pOptions) && TakeTimeout(pOptions->dwLockTimeoutMs, &pParams->dwLockTimeoutMs) &&
           TakeTimeout(pOptions->dwRunTimeoutMs, &pParams->dwRunTimeoutMs);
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

// The program a start failure or a run left behind is about.
const wchar_t* ProgramDetail(HRESULT hr, LPCWSTR pszPath)
{
    return hr == EXCLHOST_E_START_FAILED || hr == EXCLHOST_E_SET_TIMEOUT ? pszPath : nullptr;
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

extern "C" HRESULT WINAPI ExclHostSetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, BOOL fFirewallOn,
                                              const EXCLHOST_SET_OPTIONS* pOptions, EXCLHOST_SET_RESULT* pResult)
{
    if (pResult && pResult->cbSize != sizeof(*pResult))
        return Recorded(E_INVALIDARG);
    if (pResult)
        pResult->dwExitCode = EXCLHOST_EXIT_CODE_NOT_RUN;
    CSetParameters params;
    if (!pszExclsetPath || !*pszExclsetPath || !pszConnection || !TakeSetOptions(pOptions, &params))
        return Recorded(E_INVALIDARG);
    DWORD dwExitCode = EXCLHOST_EXIT_CODE_NOT_RUN;
    DWORD dwWin32Error = 0;
    HRESULT hr = E_UNEXPECTED;
    try
    {
        hr = RunSet(pszExclsetPath, pszConnection, fFirewallOn != FALSE, params, &dwExitCode, &dwWin32Error);
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    if (pResult)
        pResult->dwExitCode = dwExitCode;
    return Recorded(hr, dwWin32Error, ProgramDetail(hr, pszExclsetPath));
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
