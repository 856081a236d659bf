#include "Commands.h"
#include "Escaping.h"
#include "exclhost.h"

namespace
{
bool IsNameRefusal(HRESULT hr)
{
    return hr == EXCLHOST_E_NAME_NOT_REPRESENTABLE || hr == EXCLHOST_E_NAME_TOO_LONG ||
           hr == EXCLHOST_E_NAME_BAD_CHARACTER;
}
} // namespace

CResult RunSetCommand(const CCommand& cmd)
{
    CResult result;
    std::wstring strExclset;
    if (!ProgramPath(cmd, cmd.strExclset, L"exclset.exe", &strExclset, &result))
        return result;
    CSetOutcome& set = result.outcome.emplace<CSetOutcome>();
    set.fFirewallOn = cmd.command == ECommand::On;
    set.strName = cmd.names[0];
    EXCLHOST_SET_RESULT setResult = EXCLHOST_SET_RESULT_INIT;
    const HRESULT hr = ExclHostSetFirewall(strExclset.c_str(), set.strName.c_str(), set.fFirewallOn ? TRUE : FALSE,
                                           nullptr, &setResult);
    set.dwExclsetExit = setResult.dwExitCode;
    result.command = cmd.command;
    if (FAILED(hr))
    {
        std::wstring strWhat = std::wstring(L"cannot switch the firewall ") + (set.fFirewallOn ? L"on" : L"off") +
                               L" for " + Quoted(set.strName);
        if (hr == EXCLHOST_E_START_FAILED)
            strWhat += L" (" + Quoted(strExclset) + L": " + ErrorText(HRESULT_FROM_WIN32(LastErrorInfo().dwWin32Error)) + L")";
        result.failure.status = IsNameRefusal(hr) ? kExitRefusedName : kExitSetFailed;
        result.failure.hr = hr;
        result.failure.strWhat = strWhat;
        result.failure.strConnection = set.strName;
        result.failure.fHasConnection = true;
    }
    return result;
}
