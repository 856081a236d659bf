#pragma once
// Whether the object CoCreateInstance gives for the firewall policy class is
// the stand-in: only the stand-in reads a state file, so the check gives it
// one with a profile mask no real policy reports, and asks for the mask.

#include <windows.h>

#include <string>

//! S_OK: the stand-in answered; S_FALSE: another object did (the real
//! policy); a failure code: no object could be made. strScratch: a folder for
//! the check's state file. Runs in this process: call it in a child started
//! after the registration changed, never in the runner itself.
HRESULT CheckStandinInPlace(const std::wstring& strScratch, std::wstring* pstrWhat);
