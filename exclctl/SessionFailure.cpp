#include "SessionFailure.h"

#include "Commands.h"
#include "Escaping.h"
#include "exclhost.h"

// Any failure to open is about reaching a server, never about a query. A
// refused server is named by what the library found holding the pipe.
std::wstring SessionOpenFailure(HRESULT hr, const std::wstring& strExclprobe)
{
    const EXCLHOST_ERROR_INFO info = LastErrorInfo();
    if (hr == EXCLHOST_E_SERVER_NOT_TRUSTED)
    {
        std::wstring strHolder = info.szDetail[0] ? QuotedPath(info.szDetail) : std::wstring(L"an unknown image");
        if (info.dwProcessId != 0)
            strHolder += L", process " + std::to_wstring(info.dwProcessId);
        return L"the pipe is held by " + strHolder + L", not by the configured exclprobe (" + QuotedPath(strExclprobe) +
               L")";
    }
    if (hr == EXCLHOST_E_NOT_QUERY_SERVER)
        return QuotedPath(strExclprobe) + L" is not the query server (its version resource does not name exclprobe); "
                                      L"nothing was started";
    if (hr == EXCLHOST_E_START_FAILED)
        return L"no query server: exclprobe " + QuotedPath(strExclprobe) + L" could not be started (" +
               ErrorText(HRESULT_FROM_WIN32(info.dwWin32Error)) + L")";
    std::wstring strWhat = L"no query server (" + QuotedPath(strExclprobe);
    if (info.dwWin32Error != 0)
        strWhat += L": " + ErrorText(HRESULT_FROM_WIN32(info.dwWin32Error));
    return strWhat + L")";
}
