#include "Render.h"

#include <cwchar>

#include "Escaping.h"
#include "Usage.h"

std::wstring FailureSentence(const CFailure& failure)
{
    std::wstring str = failure.strWhat;
    if (failure.hr != S_OK)
    {
        const std::wstring strText = ErrorText(failure.hr);
        str += L": " + (strText.empty() ? std::wstring(L"error") : strText) + L" (" + HexCode(failure.hr) + L")";
    }
    return str;
}

namespace
{
std::wstring SetText(const CSetOutcome& set)
{
    return std::wstring(L"firewall ") + (set.fFirewallOn ? L"on" : L"off") + L" for " + Quoted(set.strName) + L"\n";
}

std::wstring QueryText(const CQueryOutcome& query)
{
    std::wstring str;
    for (const auto& answer : query.answers)
    {
        str += Quoted(answer.strName) + L": firewall " + (answer.fFirewallOn ? L"on" : L"off");
        if (FAILED(answer.hrResult))
            str += L" (not every list could be read: " + ErrorText(answer.hrResult) + L" " +
                   HexCode(answer.hrResult) + L")";
        str += L"\n";
    }
    return str;
}

std::wstring EntryText(const CEntryView& entry)
{
    if (entry.IsName())
        return Quoted(entry.strName);
    wchar_t szVt[16] = {};
    _snwprintf(szVt, 15, L"<vt=0x%04X>", static_cast<unsigned>(entry.vt));
    return szVt;
}

std::wstring ShowText(const CShowOutcome& show)
{
    const CPolicyView& view = show.view;
    if (FAILED(view.hr))
        return std::wstring();
    std::wstring strCurrent;
    for (const int i : kShowOrder)
    {
        if (view.lMask & view.profiles[i].lType)
            strCurrent += (strCurrent.empty() ? L"" : L", ") + std::wstring(view.profiles[i].pszName);
    }
    std::wstring str = L"current profiles: " + (strCurrent.empty() ? std::wstring(L"none") : strCurrent) + L"\n";
    for (const int i : kShowOrder)
    {
        const auto& profile = view.profiles[i];
        str += std::wstring(profile.pszName) + L" (" + std::to_wstring(profile.lType) + L")" +
               ((view.lMask & profile.lType) ? L", current" : L"") + L":";
        if (FAILED(profile.hrList))
        {
            str += L" cannot be read: " + ErrorText(profile.hrList) + L" (" + HexCode(profile.hrList) + L")\n";
            continue;
        }
        str += profile.entries.empty() ? L" no connections\n" : L"\n";
        for (const auto& entry : profile.entries)
            str += L"  " + EntryText(entry) + L"\n";
    }
    return str;
}
} // namespace

CRendered RenderText(const CResult& result)
{
    CRendered rendered;
    rendered.status = result.failure.status;
    if (const auto* pSet = std::get_if<CSetOutcome>(&result.outcome))
    {
        if (result.Ok())
            rendered.strOut = SetText(*pSet);
    }
    else if (const auto* pQuery = std::get_if<CQueryOutcome>(&result.outcome))
    {
        rendered.strOut = QueryText(*pQuery);
    }
    else if (const auto* pShow = std::get_if<CShowOutcome>(&result.outcome))
    {
        rendered.strOut = ShowText(*pShow);
    }
    else if (std::holds_alternative<CHelpOutcome>(result.outcome))
    {
        rendered.strOut = UsageText();
    }
    if (!result.Ok())
    {
        rendered.strErr = L"exclctl: " + FailureSentence(result.failure) + L"\n";
        if (result.failure.status == kExitUsage)
            rendered.strErr += UsageText();
    }
    return rendered;
}
