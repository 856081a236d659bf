#include "Fence.h"

namespace ExclFw::Fence
{
namespace
{
bool SameCharacter(wchar_t chPattern, wchar_t chText)
{
    return chPattern == L'?' ||
           ::CompareStringOrdinal(&chPattern, 1, &chText, 1, TRUE) == CSTR_EQUAL;
}
} // namespace

bool PatternMatches(LPCWSTR pszPattern, LPCWSTR pszText)
{
    // Greedy with one step back: on a mismatch the last '*' takes one more
    // character of the text. Each '*' only moves forward, so the walk is
    // bounded by the product of the lengths, whatever the pattern.
    const wchar_t* pchStar = nullptr;
    const wchar_t* pchAfterStar = nullptr;
    while (*pszText)
    {
        if (*pszPattern == L'*')
        {
            pchStar = pszPattern++;
            pchAfterStar = pszText;
        }
        else if (*pszPattern && SameCharacter(*pszPattern, *pszText))
        {
            ++pszPattern;
            ++pszText;
        }
        else if (pchStar)
        {
            pszPattern = pchStar + 1;
            pszText = ++pchAfterStar;
        }
        else
        {
            return false;
        }
    }
    while (*pszPattern == L'*')
        ++pszPattern;
    return *pszPattern == L'\0';
}
} // namespace ExclFw::Fence
