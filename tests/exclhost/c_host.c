/* A host in C on exclhost.dll through its import library: the header is C,
 * the exports are there under their names, the calling convention holds,
 * and the DLL is the header's version. Exit status 0 when every answer is
 * the documented one. */
#include <stdio.h>
#include <wchar.h>

#include "exclhost.h"

int wmain(void)
{
    WCHAR szText[256];
    EXCLHOST_SESSION hSession = NULL;
    EXCLHOST_SET_OPTIONS setOptions = EXCLHOST_SET_OPTIONS_INIT;
    EXCLHOST_SESSION_OPTIONS sessionOptions = EXCLHOST_SESSION_OPTIONS_INIT;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXCLHOST_ERROR_INFO info;
    EXCLHOST_POLICY* pPolicy = NULL;
    int cFailed = 0;

    cFailed += ExclHostGetVersion() != EXCLHOST_VERSION;
    cFailed += ExclHostCheckName(L"Office LAN", EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY) != S_OK;
    cFailed += ExclHostCheckName(L"Office LAN\n", EXCLHOST_NAME_FOR_SET) != EXCLHOST_E_NAME_BAD_CHARACTER;
    cFailed += ExclHostFormatError(EXCLHOST_E_PIPE_BUSY, szText, 256) != S_OK || szText[0] == L'\0';
    cFailed += ExclHostOpenSession(NULL, &sessionOptions, NULL) != E_INVALIDARG;
    cFailed += ExclHostQuery(NULL, L"x", NULL, NULL) != E_INVALIDARG;
    cFailed += ExclHostCloseSession(hSession) != S_OK;
    cFailed += ExclHostSetFirewall(NULL, L"x", FALSE, &setOptions, &result) != E_INVALIDARG;
    cFailed += result.dwExitCode != EXCLHOST_EXIT_CODE_NOT_RUN;

    /* The record of the call before, on this thread. */
    info.cbSize = sizeof(info);
    cFailed += ExclHostGetLastErrorInfo(&info) != S_OK || info.hrResult != E_INVALIDARG;

    /* The policy through the DLL: its reading thread lives in the DLL. */
    cFailed += FAILED(ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, &pPolicy)) || !pPolicy ||
               pPolicy->cbSize != sizeof(EXCLHOST_POLICY) ||
               pPolicy->aProfiles[0].lProfileType != EXCLHOST_PROFILE_PUBLIC;
    ExclHostFreePolicy(pPolicy);
    wprintf(L"%d failed\n", cFailed);
    return cFailed;
}
