#pragma once
// check off NAME / check on NAME: whether the connection's firewall is
// already as asked in every current profile, from a read alone.

#include <string>
#include <vector>

#include "CommandSupport.h"
#include "PolicyView.h"

class CJsonObject;

struct CCheckOutcome
{
    bool fFirewallOn = false;   //!< what was asked
    std::wstring strName;
    CPolicyView policy;         //!< as read; hr not yet read when the name was refused
    bool fDecided = false;      //!< every current list and the modify state were read, and the lists decide
    bool fAsAsked = false;      //!< when fDecided: as asked in every current profile (none current: as asked)
};

//! "off" or "on" first, then the one name.
std::wstring CheckNamesFault(const std::vector<std::wstring>& names);

std::wstring OutcomeText(const CCheckOutcome& check, const CFailure& failure);
void AddOutcomeJson(const CCheckOutcome& check, CJsonObject* pJson);
