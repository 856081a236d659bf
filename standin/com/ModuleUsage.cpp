#include "ModuleUsage.h"

#include <windows.h>

namespace
{
LONG g_cLiveObjects = 0;
LONG g_cServerLocks = 0;
} // namespace

namespace ModuleUsage
{
void ObjectCreated() { ::InterlockedIncrement(&g_cLiveObjects); }

void ObjectDestroyed() { ::InterlockedDecrement(&g_cLiveObjects); }

void Lock(bool fLock)
{
    if (fLock)
        ::InterlockedIncrement(&g_cServerLocks);
    else
        ::InterlockedDecrement(&g_cServerLocks);
}

bool InUse()
{
    return ::InterlockedCompareExchange(&g_cLiveObjects, 0, 0) != 0 ||
           ::InterlockedCompareExchange(&g_cServerLocks, 0, 0) != 0;
}
} // namespace ModuleUsage
