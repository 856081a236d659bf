#include <cwchar>

#include "CommandLine.h"
#include "Escaping.h"
#include "PolicyText.h"
#include "Results.h"

CResult RunShowCommand(const CCommand& /*cmd*/)
{
    CResult result;
    // Built in place: a copy into the variant trips GCC 12's maybe-uninitialized.
    CShowOutcome& show = result.outcome.emplace<CShowOutcome>();
    show.view = ReadPolicy();
    if (FAILED(show.view.hr))
    {
        result.failure.Record(kExitShowFailed, show.view.hr, L"cannot read the firewall policy");
        return result;
    }
    for (const auto& profile : show.view.profiles)
    {
        if (FAILED(profile.hrList))
            result.failure.Record(kExitShowFailed, profile.hrList,
                                  std::wstring(L"the ") + profile.pszName + L" list cannot be read");
    }
    return result;
}

namespace
{
std::wstring EntryText(const CEntryView& entry)
{
    if (entry.IsName())
        return Quoted(entry.strName);
    wchar_t szVt[16] = {};
    _snwprintf(szVt, 15, L"<vt=0x%04X>", static_cast<unsigned>(entry.vt));
    return szVt;
}
} // namespace

std::wstring OutcomeText(const CShowOutcome& show, const CFailure& /*failure*/)
{
    const CPolicyView& view = show.view;
    if (FAILED(view.hr))
        return std::wstring();
    std::wstring str = CurrentText(view);
    for (const auto& profile : view.profiles)
    {
        str += std::wstring(profile.pszName) + L" (" + std::to_wstring(profile.lType) + L")" +
               ((view.lMask & profile.lType) ? L", current" : L"") + L":";
        if (FAILED(profile.hrList))
        {
            str += L" cannot be read: " + CodeText(profile.hrList) + L"\n";
            continue;
        }
        str += profile.entries.empty() ? L" no connections\n" : L"\n";
        for (const auto& entry : profile.entries)
            str += L"  " + EntryText(entry) + L"\n";
    }
    return str;
}

void AddOutcomeJson(const CShowOutcome& show, CJsonObject* pJson)
{
    AddPolicyJson(show.view, pJson);
}
