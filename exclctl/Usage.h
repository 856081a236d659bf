#pragma once
// The help text, made from the command, option and exit-status tables: it
// lists exactly what the parser takes.

#include <string>

std::wstring UsageText();

//! The one line after a usage error's reason: where the help is.
std::wstring UsageHint();
