#pragma once
// The administrators' fence as show and connections tell it: whether a
// policy is in force, its patterns (or that it cannot be read, which refuses
// every off), and per connection whether an off is allowed. Read through the
// library (ExclHostReadFence), which decides by the rule a set meets.

#include <windows.h>

#include <string>
#include <vector>

class CJsonObject;

struct CFenceAdapterView
{
    std::wstring strName;
    bool fOffAllowed = false;
    std::wstring strPattern; //!< the pattern that allows it, when fOffAllowed
};

struct CFenceView
{
    HRESULT hr = E_FAIL;          //!< the read itself; a failure: nothing is known of the fence
    DWORD dwState = 0; //!< EXCLHOST_FENCE_
    HRESULT hrPolicy = S_OK;
    HRESULT hrAdapters = S_OK;
    std::vector<std::wstring> patterns;
    std::vector<CFenceAdapterView> adapters;

    //! Every off is refused: the policy or, while it is in force, the
    //! adapters could not be read.
    bool RefusesEveryOff() const;
};

//! Whether an off for a connection is allowed, as far as the fence was read.
enum class EOffAllowed
{
    Allowed,
    Refused,
    Unknown, //!< the fence could not be read, or the connection came after its read
};

CFenceView ReadFenceView();

//! Whether an off for strName is allowed now; *pstrPattern the pattern that allows it, if one does.
EOffAllowed OffAllowed(const CFenceView& fence, const std::wstring& strName, std::wstring* pstrPattern);

//! "administrators' fence: ..." on one line (and its patterns).
std::wstring FenceText(const CFenceView& fence);

//! The "fence" member: null when it could not be read.
void AddFenceJson(const CFenceView& fence, CJsonObject* pJson);

//! An off's allowance as JSON: true, false or null.
std::wstring OffAllowedJson(EOffAllowed allowed);
