#pragma once
// Resource ids of the viewer's own resource script (dbsview.rc).

#include "DbsViewCommands.h"

#define IDR_DBSVIEW_MENU 100
#define IDR_DBSVIEW_KEYS 101
