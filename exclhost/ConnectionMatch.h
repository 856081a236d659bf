#pragma once
// Which of the machine's connections a name would change: the lists compare
// names exactly, so a name in another case changes none, and the operator
// wants to hear which name would.

#include <windows.h>

#include <string>
#include <vector>

#include "Connections.h"

namespace ExclHostImpl
{
enum class EConnectionMatch
{
    Exact,     // a connection has this name, as the lists compare names
    OtherCase, // none has, but one has it in another case
    None,      // no connection has it in any case
};

struct CConnectionMatch
{
    EConnectionMatch match = EConnectionMatch::None;
    //! The connection's own name: for Exact as the lists compare it equal, for
    //! OtherCase the name that would match. Empty for None.
    std::wstring strConnection;
};

namespace ConnectionMatch
{
//! Exact when a connection's name equals strName by the lists' own rule
//! (ExclFw::ExclusionList::NameEquals); else OtherCase for the first connection, in
//! the order given, whose name equals it ignoring case (ordinal, so the same
//! for every user's locale); else None. E_OUTOFMEMORY when a string cannot be made.
HRESULT Find(const std::wstring& strName, const std::vector<CConnection>& connections, CConnectionMatch* pMatch);
} // namespace ConnectionMatch
} // namespace ExclHostImpl
