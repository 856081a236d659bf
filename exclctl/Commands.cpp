#include "Commands.h"

#include "Escaping.h"
#include "OwnFolder.h"

CResult RunCommand(const CCommand& cmd)
{
    if (cmd.IsUsageError())
        return FailedResult(cmd.command, kExitUsage, S_OK, cmd.strUsageError);
    switch (cmd.command)
    {
    case ECommand::Help:
    {
        CResult result;
        result.command = ECommand::Help;
        result.outcome.emplace<CHelpOutcome>();
        return result;
    }
    case ECommand::Off:
    case ECommand::On: return RunSetCommand(cmd);
    case ECommand::Query: return RunQueryCommand(cmd);
    case ECommand::Show: return RunShowCommand(cmd);
    case ECommand::Connections: return RunConnectionsCommand(cmd);
    case ECommand::Reconcile: return RunReconcileCommand(cmd);
    case ECommand::None: break;
    }
    // The parser gives either a usage error or a command.
    return FailedResult(cmd.command, kExitInternalError, E_UNEXPECTED, L"no command to run");
}

bool ProgramPath(const CCommand& cmd, const std::wstring& strGiven, const wchar_t* pszFile, std::wstring* pstrPath,
                 CResult* pFailed)
{
    if (!strGiven.empty())
    {
        *pstrPath = strGiven;
        return true;
    }
    std::wstring strFolder;
    const HRESULT hr = OwnFolder(&strFolder);
    if (FAILED(hr))
    {
        *pFailed = FailedResult(cmd.command, kExitOwnPathUnknown, hr,
                                std::wstring(L"cannot find ") + pszFile + L": exclctl's own path cannot be read");
        return false;
    }
    *pstrPath = strFolder + L"\\" + pszFile;
    return true;
}

EXCLHOST_ERROR_INFO LastErrorInfo()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    if (ExclHostGetLastErrorInfo(&info) != S_OK)
    {
        info = EXCLHOST_ERROR_INFO{};
        info.cbSize = sizeof(info);
    }
    return info;
}
