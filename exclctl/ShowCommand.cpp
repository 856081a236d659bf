#include "ShowCommand.h"

#include <cwchar>

#include "CommandLine.h"
#include "Escaping.h"
#include "PolicyText.h"

CResult RunShowCommand(const CCommand& /*cmd*/)
{
    CResult result;
    CShowOutcome& show = result.Emplace<CShowOutcome>();
    show.view = ReadPolicy();
    // Whether an off would be refused is no part of the lists: a fence that
    // cannot be read is said, and fails nothing.
    show.fence = ReadFenceView();
    RecordPolicyReadFailure(show.view, kExitShowFailed, &result.failure);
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

std::wstring ShowText(const COutcome& outcome, const CFailure& /*failure*/)
{
    const CShowOutcome& show = OutcomeOf<CShowOutcome>(outcome);
    const CPolicyView& view = show.view;
    if (FAILED(view.hr))
        return FenceText(show.fence);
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
    return str + FenceText(show.fence);
}

void AddShowJson(const COutcome& outcome, CJsonObject* pJson)
{
    const CShowOutcome& show = OutcomeOf<CShowOutcome>(outcome);
    AddPolicyJson(show.view, pJson);
    AddFenceJson(show.fence, pJson);
}
