#pragma once
// The excluded-interfaces list of every profile, read when the holder is made
// and put back exactly when it goes, whatever the test did meanwhile: a test
// against the machine's own firewall leaves it as it found it.

#include <windows.h>
#include <netfw.h>

#include <string>
#include <vector>

#include "ComHolders.h"

class CPolicyListsRestorer
{
public:
    //! pPolicy stays the caller's; it must outlive the holder.
    explicit CPolicyListsRestorer(INetFwPolicy2* pPolicy);
    //! Puts back each list read, then reads it again to see it is so.
    ~CPolicyListsRestorer();
    CPolicyListsRestorer(const CPolicyListsRestorer&) = delete;
    CPolicyListsRestorer& operator=(const CPolicyListsRestorer&) = delete;

    //! S_OK when every list was read (else nothing will be put back).
    HRESULT Result() const { return m_hr; }

private:
    INetFwPolicy2* m_pPolicy;
    HRESULT m_hr = S_OK;
    CUniqueVariant m_lists[3];
};

//! The names of a list as the policy gives it (VT_EMPTY: none).
HRESULT ReadListNames(INetFwPolicy2* pPolicy, long lProfile, std::vector<std::wstring>* pNames);

constexpr long kProfiles[3] = {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC};
