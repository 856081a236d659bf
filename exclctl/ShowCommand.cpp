#include "Commands.h"
#include "Escaping.h"

CResult RunShowCommand(const CCommand& /*cmd*/)
{
    CResult result;
    result.command = ECommand::Show;
    // Built in place: a copy into the variant trips GCC 12's maybe-uninitialized.
    CShowOutcome& show = result.outcome.emplace<CShowOutcome>();
    show.view = ReadPolicy();
    if (FAILED(show.view.hr))
    {
        result.failure.status = kExitShowFailed;
        result.failure.hr = show.view.hr;
        result.failure.strWhat = L"cannot read the firewall policy";
    }
    else
    {
        for (const auto& profile : show.view.profiles)
        {
            if (FAILED(profile.hrList) && result.Ok())
            {
                result.failure.status = kExitShowFailed;
                result.failure.hr = profile.hrList;
                result.failure.strWhat = std::wstring(L"the ") + profile.pszName + L" list cannot be read";
            }
        }
    }
    return result;
}
