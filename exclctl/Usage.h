#pragma once
// The help text, made from the command and exit-status tables.

#include <string>

std::wstring UsageText();

//! The one line after a usage error's reason: where the help is.
std::wstring UsageHint();
