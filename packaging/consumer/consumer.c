/* Links one of the library's forms and calls it: the version it reports
 * against the header's, and a code's text. Prints "linked <version>" and
 * exits 0 when both answer as the header says. */
#include <stdio.h>
#include <windows.h>
#include "exclhost.h"

int main(void)
{
    DWORD dwVersion = ExclHostGetVersion();
    WCHAR szText[256];
    HRESULT hr = ExclHostFormatError(EXCLHOST_E_LOCK_TIMEOUT, szText, ARRAYSIZE(szText));
    if (dwVersion != EXCLHOST_VERSION || FAILED(hr) || szText[0] == L'\0')
    {
        printf("version 0x%08lx (header 0x%08lx), text 0x%08lx\n",
               (unsigned long)dwVersion, (unsigned long)EXCLHOST_VERSION, (unsigned long)hr);
        return 1;
    }
    printf("linked %lu.%lu\n", (unsigned long)(dwVersion >> 16), (unsigned long)(dwVersion & 0xFFFF));
    return 0;
}
