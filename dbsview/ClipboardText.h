#pragma once

#include <windows.h>

#include <string>

//! Replaces the clipboard's content with strText (CF_UNICODETEXT); false
//! (GetLastError set) when the clipboard could not be had or did not take it.
bool PutClipboardText(HWND hOwner, const std::wstring& strText);
