#pragma once
// What the tests ask of the platform they run on, to skip what it cannot show.

#include <windows.h>

//! Wine, known by ntdll's wine_get_version export.
bool IsWine();
//! The process token is elevated (an administrator's full token).
bool IsElevated();
