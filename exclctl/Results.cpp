#include "Results.h"

CResult FailedResult(ECommand command, EExitStatus status, HRESULT hr, const std::wstring& strWhat)
{
    CResult result;
    result.command = command;
    result.failure.status = status;
    result.failure.hr = hr;
    result.failure.strWhat = strWhat;
    return result;
}
