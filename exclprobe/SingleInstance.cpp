#include "SingleInstance.h"

#include "ServerParameters.h"

HANDLE CreateSingleInstanceMutex()
{
    SECURITY_ATTRIBUTES sa = {};
    sa.nLength = sizeof(sa);
    sa.lpSecurityDescriptor = nullptr;
    sa.bInheritHandle = TRUE;
    // Nothing may follow the call: the caller reads the last error it left.
    return ::CreateMutexW(&sa, TRUE, kSingleInstanceMutexName);
}
