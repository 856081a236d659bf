/* Linked by lld-link, MSVC's command line and import-library format, with
 * no C runtime: the package's exclhost.lib alone gives it the library. Exits
 * 0 when the DLL it reached reports the header's version. */
#include <windows.h>
#include "exclhost.h"

void __stdcall Start(void)
{
    ExitProcess(ExclHostGetVersion() == EXCLHOST_VERSION ? 0 : 1);
}
