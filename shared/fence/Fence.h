#pragma once
// The administrators' fence: which connections the firewall may be switched
// off for. An administrator (or Group Policy) lists adapter description
// patterns under the machine's policy key; while that value is there, an off
// is allowed only for a name that is, at that moment, the connection name of
// an adapter whose description matches a pattern. Descriptions are the
// driver's and cannot be renamed; connection names can, which is why the
// policy names the one and the decision looks up the other.
//
// One rule for every caller (the set tool, which enforces it, and the host
// library, which asks before it starts the set tool): no trace sink here;
// the caller traces Reason().

#include <windows.h>

#include <string>
#include <vector>

namespace ExclFw::Fence
{
//! Where the policy lives, under HKEY_LOCAL_MACHINE (the 64-bit view): the
//! ADMX template writes exactly these.
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\exclfw";
constexpr wchar_t kAllowedAdaptersValue[] = L"AllowedAdapters";

//! What the policy value is, as read.
enum class EPolicy
{
    Absent,     //!< no key or no value: the fence is down, every off is allowed
    InForce,    //!< a REG_MULTI_SZ: its patterns decide
    Unreadable, //!< present but not readable as a list: every off is refused
};

struct CPolicy
{
    EPolicy ePolicy = EPolicy::Absent;
    //! InForce: the patterns, in the value's order (possibly none: no off).
    std::vector<std::wstring> patterns;
    //! Unreadable: why (a registry error, or ERROR_DATATYPE_MISMATCH for a
    //! value of another type or a malformed list).
    HRESULT hrUnreadable = S_OK;
};

//! Reads HKLM\kPolicyKey\kAllowedAdaptersValue. Only absence (of the key or
//! of the value) is Absent; any other failure is Unreadable, never Absent.
CPolicy ReadPolicy();

//! The same read under another root and key, so that tests need not change
//! the machine's policy to see how a value is read.
CPolicy ReadPolicyAt(HKEY hkeyRoot, LPCWSTR pszSubKey);

//! The value's data as the list it holds: Unreadable unless dwType is
//! REG_MULTI_SZ and the bytes are whole characters. The list ends at its
//! first empty string, as the type defines; a missing final NUL is allowed.
CPolicy PolicyFromData(DWORD dwType, const BYTE* pbData, DWORD cbData);

//! '*' any run of characters (none too), '?' exactly one, any other character
//! itself, compared without regard to case.
bool PatternMatches(LPCWSTR pszPattern, LPCWSTR pszText);

//! One adapter as the decision needs it.
struct CAdapter
{
    std::wstring strName;        //!< the connection name (FriendlyName)
    std::wstring strDescription; //!< the driver's description
};

//! The machine's adapters, every one (also those that are down or unbound).
HRESULT ListAdapters(std::vector<CAdapter>* pAdapters);

//! What the fence said about one off.
struct CDecision
{
    bool fAllowed = false;
    CPolicy policy;
    //! When an adapter allowed it: its description and the pattern it matched.
    std::wstring strDescription;
    std::wstring strPattern;
    //! An adapter has the name, and when the off was refused, its
    //! description (the first such adapter's), which no pattern matched.
    bool fNameFound = false;
    std::wstring strRefusedDescription;
    //! The adapters could not be listed (or a name not compared): refused.
    HRESULT hrAdapters = S_OK;
};

//! The rule itself, over a policy and adapters already read (hrAdapters: how
//! listing them went). With the policy Absent the off is allowed and the
//! adapters are not looked at. The name is compared with each connection
//! name as the lists compare names (ExclusionList::NameEquals).
CDecision Decide(const CPolicy& policy, const wchar_t* pchName, size_t cchName, const std::vector<CAdapter>& adapters,
                 HRESULT hrAdapters);

//! Reads the policy now and, only when it is in force, the adapters, and
//! decides. Asked for an off only: an on is never fenced.
CDecision CheckOff(const wchar_t* pchName, size_t cchName);

//! One sentence for a trace line or a message: why the off was allowed or
//! refused, with the adapter or the policy's failure.
std::wstring Reason(const CDecision& decision);
} // namespace ExclFw::Fence
