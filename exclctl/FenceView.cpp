#include "FenceView.h"

#include "Escaping.h"
#include "JsonWriter.h"
#include "exclhost.h"

bool CFenceView::RefusesEveryOff() const
{
    return dwState == EXCLHOST_FENCE_UNREADABLE || (dwState == EXCLHOST_FENCE_IN_FORCE && FAILED(hrAdapters));
}

CFenceView ReadFenceView()
{
    CFenceView fence;
    EXCLHOST_FENCE* pFence = nullptr;
    fence.hr = ExclHostReadFence(&pFence);
    if (FAILED(fence.hr))
        return fence;
    fence.dwState = pFence->dwState;
    fence.hrPolicy = pFence->hrPolicy;
    fence.hrAdapters = pFence->hrAdapters;
    for (DWORD i = 0; i < pFence->cPatterns; ++i)
        fence.patterns.emplace_back(pFence->ppszPatterns[i]);
    for (DWORD i = 0; i < pFence->cAdapters; ++i)
    {
        const EXCLHOST_FENCE_ADAPTER& adapter = pFence->pAdapters[i];
        CFenceAdapterView view;
        view.strName = adapter.pszName;
        view.fOffAllowed = adapter.fOffAllowed != FALSE;
        if (adapter.pszPattern)
            view.strPattern = adapter.pszPattern;
        fence.adapters.push_back(view);
    }
    ExclHostFreeFence(pFence);
    return fence;
}

EOffAllowed OffAllowed(const CFenceView& fence, const std::wstring& strName, std::wstring* pstrPattern)
{
    pstrPattern->clear();
    if (FAILED(fence.hr))
        return EOffAllowed::Unknown;
    if (fence.dwState == EXCLHOST_FENCE_NONE)
        return EOffAllowed::Allowed;
    if (fence.RefusesEveryOff())
        return EOffAllowed::Refused;
    // The names of one read of the adapters, compared as the fence compares
    // them: exactly. A connection listed after that read is not among them.
    for (const auto& adapter : fence.adapters)
    {
        if (adapter.strName == strName)
        {
            *pstrPattern = adapter.strPattern;
            return adapter.fOffAllowed ? EOffAllowed::Allowed : EOffAllowed::Refused;
        }
    }
    return EOffAllowed::Unknown;
}

namespace
{
std::wstring PatternsText(const std::vector<std::wstring>& patterns)
{
    std::wstring str;
    for (size_t i = 0; i < patterns.size(); ++i)
        str += (i == 0 ? L"" : L", ") + Quoted(patterns[i]);
    return str;
}

const wchar_t* StateWord(DWORD dwState)
{
    switch (dwState)
    {
    case EXCLHOST_FENCE_NONE: return L"none";
    case EXCLHOST_FENCE_IN_FORCE: return L"inForce";
    case EXCLHOST_FENCE_UNREADABLE: return L"unreadable";
    default: return L"unknown";
    }
}
} // namespace

std::wstring FenceText(const CFenceView& fence)
{
    const std::wstring strHead = L"administrators' fence: ";
    const std::wstring strValue = QuotedPath(EXCLHOST_FENCE_POLICY_VALUE);
    if (FAILED(fence.hr))
        return strHead + L"cannot be read: " + CodeText(fence.hr) + L"\n";
    switch (fence.dwState)
    {
    case EXCLHOST_FENCE_NONE:
        return strHead + L"none (no policy value " + strValue + L"): every off is allowed\n";
    case EXCLHOST_FENCE_UNREADABLE:
        return strHead + L"the policy value " + strValue + L" cannot be read (" + CodeText(fence.hrPolicy) +
               L"): every off is refused\n";
    default:
        break;
    }
    std::wstring str = strHead + L"in force (" + strValue + L"): ";
    str += fence.patterns.empty() ? L"no pattern, so no off is allowed"
                                  : L"an off only for a connection of an adapter whose description matches " +
                                        PatternsText(fence.patterns);
    if (FAILED(fence.hrAdapters))
        str += L"; the adapters cannot be read (" + CodeText(fence.hrAdapters) + L"): every off is refused";
    return str + L"\n";
}

void AddFenceJson(const CFenceView& fence, CJsonObject* pJson)
{
    if (FAILED(fence.hr))
    {
        pJson->Null(L"fence");
        return;
    }
    CJsonArray patterns;
    for (const auto& strPattern : fence.patterns)
        patterns.Raw(Quoted(strPattern));
    CJsonObject json;
    json.String(L"state", StateWord(fence.dwState)).String(L"policyValue", EXCLHOST_FENCE_POLICY_VALUE);
    json.Raw(L"patterns", patterns.Text());
    if (fence.dwState == EXCLHOST_FENCE_UNREADABLE)
        json.String(L"hrPolicy", HexCode(fence.hrPolicy));
    else
        json.Null(L"hrPolicy");
    if (fence.dwState == EXCLHOST_FENCE_IN_FORCE)
        json.String(L"hrAdapters", HexCode(fence.hrAdapters));
    else
        json.Null(L"hrAdapters");
    json.Bool(L"everyOffRefused", fence.RefusesEveryOff());
    pJson->Raw(L"fence", json.Text());
}

std::wstring OffAllowedJson(EOffAllowed allowed)
{
    switch (allowed)
    {
    case EOffAllowed::Allowed: return L"true";
    case EOffAllowed::Refused: return L"false";
    case EOffAllowed::Unknown: return L"null";
    }
    return L"null";
}
