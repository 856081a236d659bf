#pragma once
// Who ran this process and what started it, for the audit trail.

#include <windows.h>

#include <string>
#include <vector>

//! The account of the process's token: its SID, for the event's user, and its
//! name, for the event's text.
class CRunAccount
{
public:
    //! Reads the token; a failure leaves no SID and the name "unknown".
    CRunAccount();
    //! Null when the token could not be read.
    PSID Sid() const;
    //! DOMAIN\name, the SID's string when it has no name, or "unknown".
    const std::wstring& Name() const { return m_strName; }

private:
    std::vector<BYTE> m_tokenUser; // a TOKEN_USER and the SID it points into
    std::wstring m_strName;
};

//! The full image path of the process that started this one, or "unknown"
//! when it cannot be found: it has ended, its id was since taken by a newer
//! process, or it may not be opened.
std::wstring ParentImagePath();
