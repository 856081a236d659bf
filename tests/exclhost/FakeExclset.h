#pragma once
// What the fake set tool (fake_exclset.cpp) and the tests that start it agree on.

#include <windows.h>

//! How long the "hang" fake lives: long past the bound of a test's set, and
//! what a test waits out before the fake's folder can go.
constexpr DWORD kFakeHangMs = 5000;
