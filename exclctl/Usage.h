#pragma once
// The help text, made from the command and exit-status tables.

#include <string>

std::wstring UsageText();
