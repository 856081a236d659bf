#include "AskNames.h"

#include "Escaping.h"
#include "exclhost.h"

namespace
{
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
} // namespace

std::vector<CAskedName> AskNames(const std::wstring& strExclprobe, const std::vector<std::wstring>& names,
                                 EExitStatus statusFailed, CFailure* pFailure)
{
    std::vector<CAskedName> answers(names.size());
    EXCLHOST_SESSION hSession = nullptr;
    const HRESULT hrOpen = ExclHostOpenSession(strExclprobe.c_str(), nullptr, &hSession);
    if (FAILED(hrOpen))
    {
        pFailure->Record(kExitServerNotAvailable, hrOpen, SessionOpenFailure(hrOpen, strExclprobe));
        for (auto& answer : answers)
            answer.hrAsked = hrOpen;
        return answers;
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::wstring& strName = names[i];
        CAskedName& answer = answers[i];
        answer.hrAsked = ExclHostCheckName(strName.c_str(), EXCLHOST_NAME_FOR_QUERY);
        if (FAILED(answer.hrAsked))
            continue;
        BOOL fOn = TRUE;
        answer.hrAsked = ExclHostQuery(hSession, strName.c_str(), &answer.hrResult, &fOn);
        if (FAILED(answer.hrAsked))
        {
            // The session is over: the names after it are not asked.
            pFailure->RecordFor(statusFailed, answer.hrAsked, L"query for " + Quoted(strName) + L" failed", strName);
            break;
        }
        // Kept, but never shown without every list read: it is no answer then.
        answer.fFirewallOn = fOn != FALSE;
        if (FAILED(answer.hrResult))
            pFailure->RecordFor(statusFailed, answer.hrResult, L"not every list could be read for " + Quoted(strName),
                                strName);
    }
    const HRESULT hrClose = ExclHostCloseSession(hSession);
    // A server that is still leaving does not change the answers it gave.
    if (FAILED(hrClose) && hrClose != EXCLHOST_E_SERVER_STILL_RUNNING)
        pFailure->Record(statusFailed, hrClose, L"the query session could not be closed");
    return answers;
}
