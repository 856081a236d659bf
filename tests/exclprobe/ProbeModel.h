#pragma once
// What a reply must hold, worked out independently of the server: the
// worker's record as requests overwrite it, and the stand-in's answer for a
// name.

#include <windows.h>

#include <string>

#include "PipeMessage.h"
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

//! The firewall is off for a name listed (by VarBstrCmp, user locale, no
//! flags) in the list of any current profile.
bool IsListedInCurrentProfile(const Standin::CState& state, const std::wstring& strName);

Standin::CList Names(std::initializer_list<std::wstring> names);
//! Reads a reply's fields; false unless it is exactly 140 bytes.
bool ParseReply(const std::string& strReply, FirewallPipeMessage* pReply);
