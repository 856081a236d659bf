#include "Dbs.h"

// Constructed before wmain and destroyed at process exit, in both programs.
CDbs g_Dbs(L"");
