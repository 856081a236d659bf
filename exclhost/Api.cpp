// The C interface: argument checks, the options as far as the caller's cbSize
// reaches, and no C++ exception across the boundary.

#include <cstddef>
#include <cstring>
#include <new>

#include "NameRules.h"
#include "QuerySession.h"
#include "SetRun.h"
#include "exclhost.h"

// The handle a host holds is the session object itself.
struct EXCLHOST_SESSION_
{
    explicit EXCLHOST_SESSION_(const CSessionParameters& params) : session(params) {}
    CQuerySession session;
};

namespace
{
// A field is the caller's when its structure, as the caller knew it, reaches it.
template <typename TOptions>
bool Has(const TOptions* pOptions, size_t cbOffset)
{
    return pOptions && pOptions->cbSize >= cbOffset + sizeof(DWORD);
}

// Reads a time-out the caller gave; 0 and fields past cbSize keep the default.
template <typename TOptions>
void TakeTimeout(const TOptions* pOptions, size_t cbOffset, DWORD* pdwValue)
{
    if (!Has(pOptions, cbOffset))
        return;
    DWORD dw = 0;
    std::memcpy(&dw, reinterpret_cast<const BYTE*>(pOptions) + cbOffset, sizeof(dw));
    if (dw != 0)
        *pdwValue = dw;
}

// The smallest structure that makes sense: cbSize and one field.
template <typename TOptions>
bool IsValidOptions(const TOptions* pOptions)
{
    return !pOptions || pOptions->cbSize >= 2 * sizeof(DWORD);
}

} // namespace

extern "C" HRESULT WINAPI ExclHostCheckName(LPCWSTR pszConnection, DWORD dwFor)
{
    if (!pszConnection || dwFor == 0 || (dwFor & ~(EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY)) != 0)
        return E_INVALIDARG;
    try
    {
        if (dwFor & EXCLHOST_NAME_FOR_SET)
        {
            std::string strAnsi;
            const HRESULT hr = NameRules::ForSet(pszConnection, &strAnsi);
            if (FAILED(hr))
                return hr;
        }
        size_t cch = 0;
        return (dwFor & EXCLHOST_NAME_FOR_QUERY) ? NameRules::ForQuery(pszConnection, &cch) : S_OK;
    }
    catch (...)
    {
        return E_OUTOFMEMORY; // a std::string of 254 bytes is all that can fail
    }
}

extern "C" HRESULT WINAPI ExclHostSetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection, BOOL fFirewallOn,
                                              EXCLHOST_SET_OPTIONS* pOptions, DWORD* pdwExitCode)
{
    // Written first: no path leaves without saying that exclset did not run.
    if (pdwExitCode)
        *pdwExitCode = kExitCodeNotRun;
    if (!pszExclsetPath || !*pszExclsetPath || !pszConnection || !IsValidOptions(pOptions))
        return E_INVALIDARG;
    CSetParameters params;
    TakeTimeout(pOptions, offsetof(EXCLHOST_SET_OPTIONS, dwLockTimeoutMs), &params.dwLockTimeoutMs);
    TakeTimeout(pOptions, offsetof(EXCLHOST_SET_OPTIONS, dwRunTimeoutMs), &params.dwRunTimeoutMs);
    DWORD dwExitCode = kExitCodeNotRun;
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
    if (pdwExitCode)
        *pdwExitCode = dwExitCode;
    if (Has(pOptions, offsetof(EXCLHOST_SET_OPTIONS, dwWin32Error)))
        pOptions->dwWin32Error = dwWin32Error;
    ::SetLastError(dwWin32Error);
    return hr;
}

extern "C" HRESULT WINAPI ExclHostOpenSession(LPCWSTR pszExclprobePath, EXCLHOST_SESSION_OPTIONS* pOptions,
                                              EXCLHOST_SESSION* phSession)
{
    if (!phSession)
        return E_INVALIDARG;
    *phSession = nullptr;
    if (!IsValidOptions(pOptions) || (pszExclprobePath && !*pszExclprobePath))
        return E_INVALIDARG;
    CSessionParameters params;
    TakeTimeout(pOptions, offsetof(EXCLHOST_SESSION_OPTIONS, dwStartTimeoutMs), &params.dwStartTimeoutMs);
    TakeTimeout(pOptions, offsetof(EXCLHOST_SESSION_OPTIONS, dwBusyTimeoutMs), &params.dwBusyTimeoutMs);
    TakeTimeout(pOptions, offsetof(EXCLHOST_SESSION_OPTIONS, dwReplyTimeoutMs), &params.dwReplyTimeoutMs);
    TakeTimeout(pOptions, offsetof(EXCLHOST_SESSION_OPTIONS, dwCloseTimeoutMs), &params.dwCloseTimeoutMs);
    DWORD dwWin32Error = 0;
    HRESULT hr = E_UNEXPECTED;
    try
    {
        auto* pSession = new EXCLHOST_SESSION_(params);
        hr = pSession->session.Open(pszExclprobePath, &dwWin32Error);
        if (SUCCEEDED(hr))
        {
            *phSession = pSession;
        }
        else
        {
            // Open has ended any server it started; RefusedServer() names what
            // held the pipe when that was the reason.
            delete pSession;
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    if (Has(pOptions, offsetof(EXCLHOST_SESSION_OPTIONS, dwWin32Error)))
        pOptions->dwWin32Error = dwWin32Error;
    ::SetLastError(dwWin32Error);
    return hr;
}

extern "C" HRESULT WINAPI ExclHostQuery(EXCLHOST_SESSION hSession, LPCWSTR pszConnection, HRESULT* phrResult,
                                        BOOL* pfFirewallOn)
{
    if (!hSession || !pszConnection || !phrResult || !pfFirewallOn)
        return E_INVALIDARG;
    return hSession->session.Query(pszConnection, phrResult, pfFirewallOn);
}

extern "C" HRESULT WINAPI ExclHostCloseSession(EXCLHOST_SESSION hSession)
{
    if (!hSession)
        return S_OK;
    const HRESULT hr = hSession->session.Close();
    delete hSession;
    return hr;
}
