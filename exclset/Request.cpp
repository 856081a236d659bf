#include "Request.h"

#include <stdlib.h>

#include "ProfileTypes.h"

namespace Request
{
bool Parse(int argc, wchar_t** argv, CRequest* pRequest)
{
    if (argc == 1)
    {
        pRequest->fFirewallOn = _wtoi(argv[0]) != 0;
        pRequest->lWithin = kAllProfiles;
        return true;
    }
    if (argc != 2)
        return false;
    const wchar_t* pszMode = argv[0];
    const wchar_t* pszMask = argv[1];
    const bool fMode = (pszMode[0] == L'0' || pszMode[0] == L'1') && pszMode[1] == L'\0';
    const bool fMask = pszMask[0] >= L'1' && pszMask[0] <= L'7' && pszMask[1] == L'\0';
    if (!fMode || !fMask)
        return false;
    pRequest->fFirewallOn = pszMode[0] == L'1';
    pRequest->lWithin = pszMask[0] - L'0';
    return true;
}
} // namespace Request
