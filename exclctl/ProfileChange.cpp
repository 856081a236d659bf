#include "ProfileChange.h"

#include "Escaping.h"
#include "JsonWriter.h"
#include "PolicyView.h"

const wchar_t* ChangeWord(DWORD dwChange)
{
    switch (dwChange)
    {
    case EXCLHOST_CHANGE_NOT_CURRENT: return L"notCurrent";
    case EXCLHOST_CHANGE_ADDED: return L"added";
    case EXCLHOST_CHANGE_REMOVED: return L"removed";
    case EXCLHOST_CHANGE_ALREADY_SO: return L"alreadySo";
    case EXCLHOST_CHANGE_NOT_READ: return L"notRead";
    case EXCLHOST_CHANGE_NOT_WRITTEN: return L"notWritten";
    default: return L"unknown";
    }
}

std::wstring ChangeText(const EXCLHOST_PROFILE_CHANGE& change, bool fWhatIf)
{
    switch (change.dwChange)
    {
    case EXCLHOST_CHANGE_NOT_CURRENT: return L"not current, not touched";
    case EXCLHOST_CHANGE_ADDED: return fWhatIf ? L"would be added" : L"added";
    case EXCLHOST_CHANGE_REMOVED: return fWhatIf ? L"would be removed" : L"removed";
    case EXCLHOST_CHANGE_ALREADY_SO: return L"already so, nothing to write";
    case EXCLHOST_CHANGE_NOT_READ: return L"the list could not be read: " + CodeText(change.hrList);
    // Read before and after the run, and not as asked after it: why, the
    // run's failure says.
    case EXCLHOST_CHANGE_NOT_WRITTEN: return L"unchanged: read after the run, it is still not as asked";
    default: return L"not known (no report)";
    }
}

std::wstring ProfileChangesJson(const EXCLHOST_PROFILE_CHANGE (&aChanges)[EXCLHOST_PROFILE_COUNT])
{
    CJsonArray profiles;
    for (const auto& change : aChanges)
        profiles.Raw(CJsonObject()
                         .String(L"profile", ProfileWord(change.lProfileType))
                         .Number(L"type", change.lProfileType)
                         .String(L"change", ChangeWord(change.dwChange))
                         .String(L"hr", HexCode(change.hrList))
                         .Text());
    return profiles.Text();
}

std::wstring ProfileWords(LONG lProfiles)
{
    std::wstring str;
    for (const LONG lType : {EXCLHOST_PROFILE_PUBLIC, EXCLHOST_PROFILE_PRIVATE, EXCLHOST_PROFILE_DOMAIN})
    {
        if (lProfiles & lType)
            str += (str.empty() ? L"" : L", ") + std::wstring(ProfileWord(lType));
    }
    return str;
}

std::wstring ProfilesJson(LONG lProfiles)
{
    CJsonArray profiles;
    for (const LONG lType : {EXCLHOST_PROFILE_PUBLIC, EXCLHOST_PROFILE_PRIVATE, EXCLHOST_PROFILE_DOMAIN})
    {
        if (lProfiles & lType)
            profiles.Raw(Quoted(ProfileWord(lType)));
    }
    return profiles.Text();
}
