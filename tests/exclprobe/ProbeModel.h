#pragma once
// What a reply must hold, worked out independently of the server: the
// worker's record as requests overwrite it, the stand-in's answer for a
// name, and the firewall's answer while the stand-in's calls fail.

#include <windows.h>

#include <string>

#include "Contract.h"
#include "QueryPipeProtocol.h"
#include "StandinState.h"

class CRecordModel
{
public:
    CRecordModel();
    //! A request of 1 to 140 bytes lands on the record from offset 0; the
    //! rest keeps what the last reply left there.
    void Read(const std::string& strRequest);
    //! The reply written over the record: only the two result fields change.
    void Answer(HRESULT hrResult, bool fFirewallOn);

    //! Up to the first NUL unit of the field, at most all 66 units.
    std::wstring Name() const;
    //! The 132 name bytes, as a reply must carry them back.
    std::string NameBytes() const;
    std::string Bytes() const;

private:
    FirewallPipeMessage m_record;
};

//! Listed: some string entry equals the name by VarBstrCmp, user locale, no flags.
bool IsListedIn(const Standin::CList& list, const std::wstring& strName);
//! The firewall is off for a name listed in the list of any current profile.
bool IsListedInCurrentProfile(const Standin::CState& state, const std::wstring& strName);

//! The order in which the server walks the current profiles, as the contract states it.
using Contract::kProfileWalk;

//! A reply's two result fields.
struct CAnswer
{
    HRESULT hr;
    bool fOn;
};

//! The server's firewall as the host must see it through the stand-in. The
//! policy object is made once, when the run starts; each request then reads
//! the mask and walks the current profiles in kProfileWalk order, up to the
//! first one that lists the name. A failed read reads as nothing (mask 0,
//! not listed) and does not stop the walk; the first failure is the result.
//! Faults are used up call by call, as the stand-in uses them up.
class CFirewallModel
{
public:
    //! The state the run starts with; its creation faults decide the whole run.
    explicit CFirewallModel(const Standin::CState& state);
    //! The test saved a new state for the next call to find.
    void SetState(const Standin::CState& state) { m_state = state; }
    CAnswer Ask(const std::wstring& strName);

private:
    Standin::CState m_state;
    HRESULT m_hrCreate;
};

using Standin::Names;
//! Reads a reply's fields; false unless it is exactly 140 bytes.
bool ParseReply(const std::string& strReply, FirewallPipeMessage* pReply);
