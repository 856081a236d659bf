// The import library lacks the firewall policy GUIDs; this is the one place
// that instantiates them for every binary of the project.
#include <windows.h>
#include <initguid.h>
#include <netfw.h>
