#include "Commands.h"

#include "Console.h"
#include "ExitCodes.h"
#include "PolicyView.h"
#include "exclhost.h"

namespace
{
const COutput g_out(STD_OUTPUT_HANDLE);
const COutput g_err(STD_ERROR_HANDLE);

bool IsNameRefusal(HRESULT hr)
{
    return hr == EXCLHOST_E_NAME_NOT_REPRESENTABLE || hr == EXCLHOST_E_NAME_TOO_LONG ||
           hr == EXCLHOST_E_NAME_BAD_CHARACTER;
}

bool IsServerUnavailable(HRESULT hr)
{
    return hr == EXCLHOST_E_SERVER_NOT_AVAILABLE || hr == EXCLHOST_E_PIPE_BUSY || hr == EXCLHOST_E_START_FAILED ||
           hr == EXCLHOST_E_SERVER_ENDED;
}

// "what failed: text (0x...)" on stderr.
void Complain(const std::wstring& strWhat, HRESULT hr)
{
    const std::wstring strText = ErrorText(hr);
    g_err.Write(L"exclctl: " + strWhat + L": " + (strText.empty() ? L"error" : strText) + L" (" + HexCode(hr) +
                L")\n");
}

// The Win32 error behind the library's last call on this thread.
DWORD LastWin32Error()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    return SUCCEEDED(ExclHostGetLastErrorInfo(&info)) ? info.dwWin32Error : 0;
}

std::wstring JsonOutcome(HRESULT hr)
{
    return L"\"ok\":" + std::wstring(SUCCEEDED(hr) ? L"true" : L"false") + L",\"hr\":" + JsonString(HexCode(hr)) +
           L",\"message\":" + JsonString(SUCCEEDED(hr) ? std::wstring() : ErrorText(hr));
}
} // namespace

int RunSetCommand(const CCommandLine& cmd, bool fFirewallOn)
{
    const std::wstring& strName = cmd.names[0];
    const wchar_t* pszState = fFirewallOn ? L"on" : L"off";
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    const HRESULT hr = ExclHostSetFirewall(cmd.strExclset.c_str(), strName.c_str(), fFirewallOn, nullptr, &result);
    const DWORD dwExit = result.dwExitCode;
    if (cmd.fJson)
    {
        g_out.Write(L"{\"command\":" + JsonString(pszState) + L",\"connection\":" + JsonString(strName) + L"," +
                    JsonOutcome(hr) + L",\"exitCode\":" +
                    (dwExit == 0xFFFFFFFF ? std::wstring(L"null") : std::to_wstring(dwExit)) + L"}\n");
    }
    else if (SUCCEEDED(hr))
    {
        g_out.Write(L"firewall " + std::wstring(pszState) + L" for " + Quoted(strName) + L"\n");
    }
    if (FAILED(hr) && !cmd.fJson)
    {
        std::wstring strWhat = L"cannot switch the firewall " + std::wstring(pszState) + L" for " + Quoted(strName);
        if (hr == EXCLHOST_E_START_FAILED)
            strWhat += L" (" + cmd.strExclset + L": " + ErrorText(HRESULT_FROM_WIN32(LastWin32Error())) + L")";
        Complain(strWhat, hr);
    }
    if (SUCCEEDED(hr))
        return kExitDone;
    return IsNameRefusal(hr) ? kExitRefusedName : kExitSetFailed;
}

int RunQueryCommand(const CCommandLine& cmd)
{
    // Every name is checked before the server is started for any of them.
    for (const auto& strName : cmd.names)
    {
        const HRESULT hr = ExclHostCheckName(strName.c_str(), EXCLHOST_NAME_FOR_QUERY);
        if (FAILED(hr))
        {
            if (cmd.fJson)
                g_out.Write(L"{\"command\":\"query\",\"connection\":" + JsonString(strName) + L"," + JsonOutcome(hr) +
                            L",\"results\":[]}\n");
            else
                Complain(L"cannot query " + Quoted(strName), hr);
            return kExitRefusedName;
        }
    }
    EXCLHOST_SESSION hSession = nullptr;
    HRESULT hr = ExclHostOpenSession(cmd.strExclprobe.c_str(), nullptr, &hSession);
    const DWORD dwOpenWin32Error = LastWin32Error();
    std::wstring strResults;
    int iExit = kExitDone;
    std::wstring strFailedName;
    if (FAILED(hr))
    {
        iExit = IsServerUnavailable(hr) ? kExitServerNotAvailable : kExitQueryFailed;
    }
    else
    {
        for (const auto& strName : cmd.names)
        {
            HRESULT hrResult = E_FAIL;
            BOOL fOn = FALSE;
            hr = ExclHostQuery(hSession, strName.c_str(), &hrResult, &fOn);
            if (FAILED(hr))
            {
                strFailedName = strName;
                iExit = kExitQueryFailed;
                break;
            }
            if (!strResults.empty())
                strResults += L",";
            strResults += L"{\"connection\":" + JsonString(strName) + L",\"hrResult\":" +
                          JsonString(HexCode(hrResult)) + L",\"firewallOn\":" + (fOn ? L"true" : L"false") + L"}";
            if (!cmd.fJson)
            {
                std::wstring strLine = Quoted(strName) + L": firewall " + (fOn ? L"on" : L"off");
                if (FAILED(hrResult))
                    strLine += L" (not every list could be read: " + ErrorText(hrResult) + L" " + HexCode(hrResult) + L")";
                g_out.Write(strLine + L"\n");
            }
            if (FAILED(hrResult))
                iExit = kExitQueryFailed;
        }
        const HRESULT hrClose = ExclHostCloseSession(hSession);
        if (SUCCEEDED(hr))
            hr = hrClose == EXCLHOST_E_SERVER_STILL_RUNNING ? S_OK : hrClose; // the answers stand
    }
    if (cmd.fJson)
    {
        g_out.Write(L"{\"command\":\"query\",\"connection\":" +
                    (strFailedName.empty() ? std::wstring(L"null") : JsonString(strFailedName)) + L"," +
                    JsonOutcome(hr) + L",\"results\":[" + strResults + L"]}\n");
    }
    else if (FAILED(hr))
    {
        if (!hSession)
        {
            std::wstring strWhat = L"no query server (" + cmd.strExclprobe;
            if (hr == EXCLHOST_E_START_FAILED)
                strWhat += L": " + ErrorText(HRESULT_FROM_WIN32(dwOpenWin32Error));
            Complain(strWhat + L")", hr);
        }
        else
            Complain(L"query for " + Quoted(strFailedName) + L" failed", hr);
    }
    return iExit;
}

int RunShowCommand(const CCommandLine& cmd)
{
    const CPolicyView view = ReadPolicy();
    HRESULT hrFirst = view.hr;
    std::wstring strText;
    std::wstring strJson = L"{\"command\":\"show\",";
    std::wstring strCurrent;
    std::wstring strCurrentJson;
    // Shown in the order the programs walk them: public, private, domain.
    const int kOrder[3] = {2, 1, 0};
    for (int i : kOrder)
    {
        const auto& profile = view.profiles[i];
        if (SUCCEEDED(view.hr) && (view.lMask & profile.lType))
        {
            strCurrent += (strCurrent.empty() ? L"" : L", ") + std::wstring(profile.pszName);
            strCurrentJson += (strCurrentJson.empty() ? L"" : L",") + JsonString(profile.pszName);
        }
    }
    strText += L"current profiles: " + (strCurrent.empty() ? std::wstring(L"none") : strCurrent) + L"\n";
    std::wstring strProfilesJson;
    if (SUCCEEDED(view.hr))
    {
        for (int i : kOrder)
        {
            const auto& profile = view.profiles[i];
            const bool fCurrent = (view.lMask & profile.lType) != 0;
            strText += std::wstring(profile.pszName) + L" (" + std::to_wstring(profile.lType) + L")" +
                       (fCurrent ? L", current" : L"") + L":";
            std::wstring strEntries;
            if (FAILED(profile.hrList))
            {
                strText += L" cannot be read: " + ErrorText(profile.hrList) + L" (" + HexCode(profile.hrList) + L")\n";
                if (SUCCEEDED(hrFirst))
                    hrFirst = profile.hrList;
            }
            else
            {
                strText += profile.entries.empty() ? L" no connections\n" : L"\n";
                for (const auto& entry : profile.entries)
                {
                    wchar_t szVt[16] = {};
                    _snwprintf(szVt, 15, L"<vt=0x%04X>", static_cast<unsigned>(entry.vt));
                    strText += L"  " + (entry.IsName() ? Quoted(entry.strName) : std::wstring(szVt)) + L"\n";
                    strEntries += (strEntries.empty() ? L"" : L",") +
                                  (entry.IsName() ? JsonString(entry.strName) : std::wstring(L"null"));
                }
            }
            strProfilesJson += (strProfilesJson.empty() ? L"" : L",") + std::wstring(L"{\"profile\":") +
                               JsonString(profile.pszName) + L",\"type\":" + std::to_wstring(profile.lType) +
                               L",\"current\":" + (fCurrent ? L"true" : L"false") + L",\"hr\":" +
                               JsonString(HexCode(profile.hrList)) + L",\"connections\":" +
                               (FAILED(profile.hrList) ? std::wstring(L"null") : L"[" + strEntries + L"]") + L"}";
        }
    }
    strJson += JsonOutcome(hrFirst) + L",\"mask\":" + (SUCCEEDED(view.hr) ? std::to_wstring(view.lMask) : L"null") +
               L",\"currentProfiles\":[" + strCurrentJson + L"],\"profiles\":[" + strProfilesJson + L"]}\n";
    if (cmd.fJson)
    {
        g_out.Write(strJson);
    }
    else if (FAILED(view.hr))
    {
        Complain(L"cannot read the firewall policy", view.hr);
    }
    else
    {
        g_out.Write(strText);
        if (FAILED(hrFirst))
            Complain(L"not every list could be read", hrFirst);
    }
    return SUCCEEDED(hrFirst) ? kExitDone : kExitShowFailed;
}
