#pragma once
// check off NAME / check on NAME: whether the connection's firewall is
// already as asked in every current profile, from a read alone.

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "PolicyView.h"
#include "Results.h"

class CJsonObject;
struct CCommand;

struct CCheckOutcome : COutcome
{
    bool fFirewallOn = false;   //!< what was asked
    std::wstring strName;
    CPolicyView policy;         //!< as read; hr not yet read when the name was refused
    //! At least one profile is current, every current list and the modify
    //! state were read, and the lists decide.
    bool fDecided = false;
    bool fAsAsked = false;      //!< when fDecided: as asked in every current profile
};

//! "off" or "on" first, then the one name.
std::wstring CheckNamesFault(const std::vector<std::wstring>& names);

CResult RunCheckCommand(const CCommand& cmd);
std::wstring CheckText(const COutcome& outcome, const CFailure& failure);
void AddCheckJson(const COutcome& outcome, CJsonObject* pJson);
