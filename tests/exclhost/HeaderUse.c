/* Every declaration of the host library's header, used as a host would, so
 * that the build compiles the header as C89, C99 and C++. Compiled only,
 * never run. */
#include "exclhost.h"

#if EXCLHOST_VERSION_MAJOR != 1 || EXCLHOST_VERSION != 0x00010003
#error "the version macros are not one number the preprocessor can compare"
#endif

HRESULT ExclHostHeaderUse(void);

HRESULT ExclHostHeaderUse(void)
{
    EXCLHOST_SET_OPTIONS setOptions = EXCLHOST_SET_OPTIONS_INIT;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXCLHOST_SESSION_OPTIONS sessionOptions = EXCLHOST_SESSION_OPTIONS_INIT;
    EXCLHOST_SESSION hSession = NULL;
    EXCLHOST_ERROR_INFO info;
    EXCLHOST_POLICY* pPolicy = NULL;
    EXCLHOST_CONNECTIONS* pConnections = NULL;
    EXCLHOST_RECONCILE_RESULT* pReconcile = NULL;
    EXCLHOST_RESTORE_OPTIONS restoreOptions = EXCLHOST_RESTORE_OPTIONS_INIT;
    EXCLHOST_RESTORE_RESULT* pRestore = NULL;
    HRESULT hrResult = S_OK;
    BOOL fOn = FALSE;
    WCHAR szText[64];
    HRESULT hr;

    info.cbSize = sizeof(info);
    if (ExclHostGetVersion() >> 16 != EXCLHOST_VERSION_MAJOR)
        return E_FAIL;
    if (FAILED(ExclHostCheckName(L"Office LAN", EXCLHOST_NAME_FOR_SET)) ||
        FAILED(ExclHostSetFirewall(L"exclset.exe", L"Office LAN", FALSE, &setOptions, &result)) ||
        FAILED(ExclHostOpenSession(NULL, &sessionOptions, &hSession)) ||
        FAILED(ExclHostQuery(hSession, L"Office LAN", &hrResult, &fOn)) || FAILED(ExclHostCloseSession(hSession)) ||
        FAILED(ExclHostGetLastErrorInfo(&info)) ||
        FAILED(ExclHostFormatError(EXCLHOST_E_LOCK_TIMEOUT, szText, sizeof(szText) / sizeof(szText[0]))))
        return E_FAIL;
    setOptions.dwFlags = EXCLHOST_SET_WHAT_IF;
    if (FAILED(ExclHostSetFirewall(L"exclset.exe", L"Office LAN", TRUE, &setOptions, &result)) ||
        result.aProfiles[0].dwChange == EXCLHOST_CHANGE_NOT_WRITTEN || result.lModifyState != EXCLHOST_MODIFY_STATE_OK)
        return E_FAIL;
    hr = ExclHostReadPolicy(EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS, &pPolicy);
    if (pPolicy && pPolicy->aProfiles[0].cEntries > 0 && pPolicy->aProfiles[0].pEntries[0].pszName)
        hr = S_FALSE;
    if (pPolicy && pPolicy->cbSize >= sizeof(*pPolicy) && pPolicy->lModifyState == EXCLHOST_MODIFY_STATE_GP_OVERRIDE)
        hr = S_FALSE;
    ExclHostFreePolicy(pPolicy);
    if (FAILED(ExclHostSetFirewallForAdapter(L"exclset.exe", L"{00000000-0000-0000-0000-000000000000}", FALSE,
                                             &setOptions, &result)) ||
        result.hrRecord == EXCLHOST_S_NOT_RECORDED || result.szConnection[0] == 0)
        return E_FAIL;
    if (SUCCEEDED(ExclHostListConnections(&pConnections)) && pConnections->cConnections > 0 &&
        (pConnections->pConnections[0].dwFlags & EXCLHOST_CONNECTION_UP) && pConnections->pConnections[0].pszAdapterGuid)
        hr = S_FALSE;
    ExclHostFreeConnections(pConnections);
    if (SUCCEEDED(ExclHostReconcile(L"exclset.exe", &setOptions, &pReconcile)) && pReconcile->cSteps > 0 &&
        pReconcile->pSteps[0].dwAction == EXCLHOST_RECONCILE_REMOVE_TAKEN && pReconcile->pSteps[0].aAdded[0].dwChange)
        hr = S_FALSE;
    ExclHostFreeReconcile(pReconcile);
    restoreOptions.dwFlags = EXCLHOST_RESTORE_WHAT_IF;
    restoreOptions.pszTool = L"host.exe";
    if (SUCCEEDED(ExclHostRestore(L"exclset.exe", &restoreOptions, &pRestore)) && pRestore->cSteps > 0 &&
        pRestore->hrFolder == EXCLHOST_S_FOLDER_KEPT && pRestore->pSteps[0].aRemoved[0].dwChange)
        hr = S_FALSE;
    ExclHostFreeRestore(pRestore);
    return hr;
}
