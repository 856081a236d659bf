#pragma once
// What the tests ask of the platform they run on, to skip what it cannot show.

#include <windows.h>

//! Wine, known by ntdll's wine_get_version export.
bool IsWine();
//! The process token is elevated (an administrator's full token).
bool IsElevated();
//! Wine's heap checking is on (WINEDEBUG enables its heap channel): every
//! allocation costs far more, so a test of speed measures the checker.
bool IsHeapChecked();
