/* A host in C on exclhost.dll through its import library: the header is C,
 * the exports are there under their names, the calling convention holds.
 * Exit status 0 when every answer is the documented one. */
#include <stdio.h>
#include <wchar.h>

#include "exclhost.h"

int wmain(void)
{
    WCHAR szText[256];
    EXCLHOST_SESSION hSession = NULL;
    int cFailed = 0;
    cFailed += ExclHostCheckName(L"Office LAN", EXCLHOST_NAME_FOR_SET | EXCLHOST_NAME_FOR_QUERY) != S_OK;
    cFailed += ExclHostCheckName(L"Office LAN\n", EXCLHOST_NAME_FOR_SET) != EXCLHOST_E_NAME_BAD_CHARACTER;
    cFailed += ExclHostFormatError(EXCLHOST_E_PIPE_BUSY, szText, 256) != S_OK || szText[0] == L'\0';
    cFailed += ExclHostOpenSession(NULL, NULL, NULL) != E_INVALIDARG;
    cFailed += ExclHostQuery(NULL, L"x", NULL, NULL) != E_INVALIDARG;
    cFailed += ExclHostCloseSession(hSession) != S_OK;
    cFailed += ExclHostSetFirewall(NULL, L"x", FALSE, NULL, NULL) != E_INVALIDARG;
    wprintf(L"%d failed\n", cFailed);
    return cFailed;
}
