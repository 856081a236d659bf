#pragma once
// exclctl's runs as a test checks them: what every --json run promises.

#include <string>

#include "HostFolder.h"
#include "JsonReader.h"

//! Checks the promises of a --json run that exited dwExit: stdout is one JSON
//! object on one line ending in CR LF, nothing on stderr, "schema" 1, "ok" true exactly when
//! dwExit is 0, "exitStatus" dwExit, "error" null when ok and else naming the
//! status's reason. Gives the object (an empty one when it is not JSON).
CJsonValue CheckJsonRun(const CCaptured& run, DWORD dwExit);
