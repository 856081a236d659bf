#pragma once
// The log line of each call on the stand-in, with the calling thread's
// apartment. The exact forms are listed in standin/README.md.

#include <windows.h>

#include <string>

//! create apt=<apt> hr=0x%08X
std::wstring CreateLine(HRESULT hr);
//! mask apt=<apt> hr=0x%08X value=<n>, or value=none on failure
std::wstring MaskLine(HRESULT hr, LONG lMask);
//! modify-state apt=<apt> hr=0x%08X value=<word or n>, or value=none on failure
std::wstring ModifyStateLine(HRESULT hr, long lModifyState);
//! <get|put> profile=<n> apt=<apt> hr=0x%08X list=<strList>
std::wstring ListLine(const wchar_t* pszCall, long lProfile, HRESULT hr, const std::wstring& strList);
//! release apt=<apt>
std::wstring ReleaseLine();
//! unsupported method=<name> apt=<apt> hr=0x%08X
std::wstring NotOfferedLine(const wchar_t* pszMethod, HRESULT hr);
