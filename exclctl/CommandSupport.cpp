#include "CommandSupport.h"

#include "OwnFolder.h"

void CFailure::Record(EExitStatus statusFailed, HRESULT hrFailed, const std::wstring& strFailed)
{
    if (!Ok())
        return;
    status = statusFailed;
    hr = hrFailed;
    strWhat = strFailed;
}

void CFailure::RecordFor(EExitStatus statusFailed, HRESULT hrFailed, const std::wstring& strFailed,
                         const std::wstring& strName)
{
    if (!Ok())
        return;
    Record(statusFailed, hrFailed, strFailed);
    strConnection = strName;
    fHasConnection = true;
}

bool ProgramPath(const std::wstring& strGiven, const wchar_t* pszFile, std::wstring* pstrPath, CFailure* pFailure)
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
        pFailure->Record(kExitOwnPathUnknown, hr,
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
