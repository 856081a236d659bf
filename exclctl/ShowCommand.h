#pragma once
// show: the current profiles and every profile's list, as read.

#include <string>

#include "CommandSupport.h"
#include "PolicyView.h"

class CJsonObject;

struct CShowOutcome
{
    CPolicyView view;
};

std::wstring OutcomeText(const CShowOutcome& show, const CFailure& failure);
void AddOutcomeJson(const CShowOutcome& show, CJsonObject* pJson);
