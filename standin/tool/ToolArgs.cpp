/*
 * Turns the text of command-line arguments into numbers, result codes, profile bits and list
 * entries. ParseDigits does the digit and range checks for signed numbers and counts alike. Result
 * codes and modify states are looked up as names first and read by ParseInt32 when no name fits,
 * while a list entry goes to ParseInt32 or Unescape according to its prefix.
 */
#include "ToolArgs.h"

#include "ModifyStateNames.h"
#include "ProfileTypes.h"

namespace
{
struct CNamedHresult
{
    const wchar_t* pszName;
    HRESULT hr;
};

// Matched exactly, so "e_fail" is refused. A code without a row here can still be given as a
// number.
constexpr CNamedHresult kNamedHresults[] = {
    {L"S_OK", S_OK},
    {L"S_FALSE", S_FALSE},
    {L"E_FAIL", E_FAIL},
    {L"E_ACCESSDENIED", E_ACCESSDENIED},
    {L"E_OUTOFMEMORY", E_OUTOFMEMORY},
    {L"E_INVALIDARG", E_INVALIDARG},
    {L"E_NOTIMPL", E_NOTIMPL},
    {L"E_POINTER", E_POINTER},
    {L"E_UNEXPECTED", E_UNEXPECTED},
    {L"E_NOINTERFACE", E_NOINTERFACE},
    {L"REGDB_E_CLASSNOTREG", REGDB_E_CLASSNOTREG},
    {L"CLASS_E_NOAGGREGATION", CLASS_E_NOAGGREGATION},
    {L"RPC_E_WRONG_THREAD", RPC_E_WRONG_THREAD},
};

// Returns -1 for anything that is no hex digit. Decimal parsing uses it too and leaves it to
// ParseDigits to refuse a to f.
int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// Reads from iStart to the end of the text; no digits at all, a space or a sign makes it fail.
// *pullValue is written only on success.
bool ParseDigits(const std::wstring& str, size_t iStart, unsigned uBase, unsigned long long ullLimit,
                 unsigned long long* pullValue)
{
    if (iStart >= str.size())
        return false;
    unsigned long long ullValue = 0;
    for (size_t i = iStart; i < str.size(); ++i)
    {
        const int nDigit = HexDigit(str[i]);
        if (nDigit < 0 || static_cast<unsigned>(nDigit) >= uBase)
            return false;
        ullValue = ullValue * uBase + static_cast<unsigned>(nDigit);
        // Checked after each digit, which keeps the sum from wrapping: callers pass limits up to
        // 0xFFFFFFFF, and that times 16 plus 15 still fits 64 bits.
        if (ullValue > ullLimit)
            return false;
    }
    *pullValue = ullValue;
    return true;
}
} // namespace

bool ParseInt32(const std::wstring& str, LONG* plValue)
{
    unsigned long long ullValue = 0;
    // A bare "0x" is too short for this branch and fails below at the x. 0x80004005 passes as a
    // 32-bit pattern and comes out as -2147467259.
    if (str.size() > 2 && str[0] == L'0' && (str[1] == L'x' || str[1] == L'X'))
    {
        if (!ParseDigits(str, 2, 16, 0xFFFFFFFFull, &ullValue))
            return false;
        *plValue = static_cast<LONG>(static_cast<ULONG>(ullValue));
        return true;
    }
    const bool fNegative = !str.empty() && str[0] == L'-';
    // The negative limit is one higher, so that -2147483648 is accepted while 2147483648 is not.
    // The sign is applied in 64 bits, where that value can be negated without overflow.
    if (!ParseDigits(str, fNegative ? 1 : 0, 10, fNegative ? 0x80000000ull : 0x7FFFFFFFull, &ullValue))
        return false;
    *plValue = fNegative ? static_cast<LONG>(-static_cast<long long>(ullValue)) : static_cast<LONG>(ullValue);
    return true;
}

bool ParseCount(const std::wstring& str, unsigned* pcValue)
{
    unsigned long long ullValue = 0;
    if (!ParseDigits(str, 0, 10, 0xFFFFFFFFull, &ullValue))
        return false;
    *pcValue = static_cast<unsigned>(ullValue);
    return true;
}

bool ParseHresult(const std::wstring& str, HRESULT* phr)
{
    for (const CNamedHresult& named : kNamedHresults)
    {
        if (str == named.pszName)
        {
            *phr = named.hr;
            return true;
        }
    }
    LONG lValue = 0;
    if (!ParseInt32(str, &lValue))
        return false;
    *phr = lValue;
    return true;
}

bool ParseModifyState(const std::wstring& str, long* plModifyState)
{
    if (Standin::ParseModifyStateWord(str, plModifyState))
        return true;
    LONG lValue = 0;
    if (!ParseInt32(str, &lValue))
        return false;
    *plModifyState = lValue;
    return true;
}

// Compares text, not values: "2" fits, but "02", "0x2" and the combined mask "3" do not.
bool ParseProfile(const std::wstring& str, long* plProfile)
{
    for (const CProfileType& profile : g_ProfileTable)
    {
        if (str == std::to_wstring(profile.lType))
        {
            *plProfile = profile.lType;
            return true;
        }
    }
    return false;
}

bool Unescape(const std::wstring& str, std::wstring* pstrOut)
{
    std::wstring strOut;
    for (size_t i = 0; i < str.size(); ++i)
    {
        if (str[i] != L'\\')
        {
            strOut += str[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the end of the text has
        // none and is refused.
        if (++i == str.size())
            return false;
        switch (str[i])
        {
        case L'\\': strOut += L'\\'; break;
        case L'"': strOut += L'"'; break;
        case L'n': strOut += L'\n'; break;
        case L'r': strOut += L'\r'; break;
        case L't': strOut += L'\t'; break;
        // Adds a real NUL character; the string goes by its length, so what follows is kept.
        case L'0': strOut += L'\0'; break;
        case L'u':
        {
            // i stands on the u, so the u and four digits need five characters from here.
            if (str.size() - i < 5)
                return false;
            unsigned uUnit = 0;
            for (size_t j = i + 1; j <= i + 4; ++j)
            {
                const int nDigit = HexDigit(str[j]);
                if (nDigit < 0)
                    return false;
                uUnit = uUnit * 16 + static_cast<unsigned>(nDigit);
            }
            // One UTF-16 unit, so a character beyond U+FFFF takes two escapes, high surrogate
            // first.
            strOut += static_cast<wchar_t>(uUnit);
            // Leaves i on the last digit; the loop's own step then moves past it.
            i += 4;
            break;
        }
        default:
            return false;
        }
    }
    *pstrOut = std::move(strOut);
    return true;
}

bool ParseEntry(const std::wstring& str, Standin::CEntry* pEntry)
{
    Standin::CEntry entry;
    // The prefix decides for good: "i4:x" is refused, not taken as a name. "i4:0x10" gives 16.
    if (str.compare(0, 3, L"i4:") == 0)
    {
        entry.vt = VT_I4;
        if (!ParseInt32(str.substr(3), &entry.lValue))
            return false;
    }
    else if (!Unescape(str, &entry.strValue))
    {
        return false;
    }
    *pEntry = std::move(entry);
    return true;
}
