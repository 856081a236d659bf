#pragma once
// What keeps the DLL loaded: live objects (policy objects and class factories)
// and IClassFactory::LockServer locks.

namespace ModuleUsage
{
void ObjectCreated();
void ObjectDestroyed();
void Lock(bool fLock);
bool InUse();
} // namespace ModuleUsage
