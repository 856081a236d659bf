#pragma once
// help: the usage text and the exit-status table.

#include <string>

#include "CommandSupport.h"

class CJsonObject;

struct CHelpOutcome
{
};

std::wstring OutcomeText(const CHelpOutcome& help, const CFailure& failure);
void AddOutcomeJson(const CHelpOutcome& help, CJsonObject* pJson);
