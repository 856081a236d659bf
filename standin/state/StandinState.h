#pragma once
// The firewall policy stand-in's persistent state: the current-profile mask,
// one excluded-interfaces list per profile, faults to inject, and the log of
// calls made on policy objects. Shared by the stand-in DLL, its command-line
// tool and the tests, so that all three read and write the same file.
//
// Never shipped with the programs: it exists because Wine's own policy object
// implements none of this.

#include <windows.h>

#include <string>
#include <vector>

#include "ProfileTypes.h"
#include "StandinList.h"
#include "StandinLock.h"
// Whoever holds a state holds its lists, and compares them as text.
#include "StandinRender.h"

namespace Standin
{
//! Environment variable that names the state file (a Windows path). The log
//! lives beside it, in the same path with ".log" appended.
constexpr wchar_t kStateVariable[] = L"EXCLFW_STANDIN_STATE";

//! The profiles in the order of the state file's lists, which the tool's
//! show keeps too: by rising bit, the walk's order reversed. Bits and names
//! are the profile table's; only this order is the file's own.
constexpr long kStateFileOrder[kProfileCount] = {g_ProfileTable[2].lType, g_ProfileTable[1].lType,
                                                 g_ProfileTable[0].lType};
static_assert(kStateFileOrder[0] == NET_FW_PROFILE2_DOMAIN && kStateFileOrder[1] == NET_FW_PROFILE2_PRIVATE &&
                  kStateFileOrder[2] == NET_FW_PROFILE2_PUBLIC,
              "the state file's lists stand domain, private, public");

enum class ECall
{
    Create,    // class factory CreateInstance
    Mask,      // get_CurrentProfileTypes
    Get,       // get_ExcludedInterfaces
    Put,       // put_ExcludedInterfaces
    ModifyState, // get_LocalPolicyModifyState
};

//! A fault: matching calls (lProfile 0 = any profile) first pass cSkip times,
//! then fail with hr cTimes times (0 = for ever).
struct CFault
{
    ECall call = ECall::Get;
    long lProfile = 0;
    HRESULT hr = E_FAIL;
    unsigned cSkip = 0;
    unsigned cTimes = 0;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): '__i0' is the compiler's own copy loop for lists[]
struct CState
{
    long lMask = 0;
    //! What get_LocalPolicyModifyState delivers: a NET_FW_MODIFY_STATE, or any
    //! other number, for a caller that must refuse what it does not know.
    long lModifyState = 0; // NET_FW_MODIFY_STATE_OK
    CList lists[kProfileCount]; // indexed as kStateFileOrder: domain, private, public
    std::vector<CFault> faults;

    CList& ListOf(long lProfile);             // lProfile one profile bit
    const CList& ListOf(long lProfile) const;
};

// Each operation on a path takes the file's lock for itself; each on a lock
// works under the lock the caller holds (E_UNEXPECTED when it is not held),
// so that a caller that does several things takes it once.

//! A missing file reads as the reset state (mask 0, modify state 0, every list
//! VT_EMPTY, no faults).
HRESULT Load(const std::wstring& strPath, CState* pState);
HRESULT Load(const CStateLock& lock, CState* pState);
HRESULT Save(const std::wstring& strPath, const CState& state);
HRESULT Save(const CStateLock& lock, const CState& state);
//! Reset state and an empty log.
HRESULT Reset(const std::wstring& strPath);

//! The log, one line per call, oldest first (see the README of standin/).
HRESULT ReadLog(const std::wstring& strPath, std::vector<std::wstring>* pLines);
HRESULT ClearLog(const std::wstring& strPath);
HRESULT ClearLog(const CStateLock& lock);
} // namespace Standin
