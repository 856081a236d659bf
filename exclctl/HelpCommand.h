#pragma once
// help: the usage text and the exit-status table.

#include <string>

#include "CommandSupport.h"
#include "Results.h"

class CJsonObject;
struct CCommand;

struct CHelpOutcome : COutcome
{
};

CResult RunHelpCommand(const CCommand& cmd);
std::wstring HelpText(const COutcome& outcome, const CFailure& failure);
void AddHelpJson(const COutcome& outcome, CJsonObject* pJson);
