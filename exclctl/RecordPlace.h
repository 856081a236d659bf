#pragma once
// Where the library keeps the record of what was set, as the integration
// guide gives it (EXCLFW_RECORD_DIR, else <Program Files>\exclfw\record),
// and the record's failures in words: the one place exclctl says which file
// of the record a failure is about.

#include <windows.h>

#include <string>

//! The record's folder: EXCLFW_RECORD_DIR, else the library's machine folder
//! (the 64-bit Program Files folder as HKLM names it, "\exclfw\record");
//! "" when neither can be read.
std::wstring RecordFolderPath();

//! The lock a set or a reconcile takes first: "<folder>\adapter-record.txt.lock".
std::wstring RecordLockPath();

//! Whether another process holds the lock file open (as the lock is held:
//! without sharing). A file that is not there, or any other failure to open
//! it, is no lock held.
bool IsLockFileHeld(const std::wstring& strPath);

//! What a record failure is about, from the library's error info as the call
//! that gave hr left it: the damaged file and its line, the folder that is
//! not protected, or the record's folder that cannot be reached. "" when hr
//! is no failure of the record's.
std::wstring RecordFailureText(HRESULT hr);
