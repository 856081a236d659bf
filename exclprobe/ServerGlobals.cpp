#include "ServerGlobals.h"

CFirewall* g_pFirewall = nullptr;
HANDLE g_hStopEvent = nullptr;
