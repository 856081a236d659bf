#pragma once
// A file's or folder's security as a test reads it back.

#include <string>

//! The DACL of the file or folder at strPath in SDDL; "(unreadable)" or
//! "(unconvertible)" when it cannot be had.
std::wstring DaclOf(const std::wstring& strPath);
