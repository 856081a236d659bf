#pragma once
// show: the current profiles and every profile's list, as read, and the
// administrators' fence.

#include <string>

#include "CommandSupport.h"
#include "FenceView.h"
#include "PolicyView.h"
#include "Results.h"

class CJsonObject;
struct CCommand;

struct CShowOutcome : COutcome
{
    CPolicyView view;
    CFenceView fence;
};

CResult RunShowCommand(const CCommand& cmd);
std::wstring ShowText(const COutcome& outcome, const CFailure& failure);
void AddShowJson(const COutcome& outcome, CJsonObject* pJson);
