#pragma once
// What the process's heaps hold, walked block by block: for a test that a
// module loaded and freed over and over keeps nothing.

#include <windows.h>

#include <string>

//! The bytes of every busy block of every heap of the process; 0 with a test
//! failure when a heap cannot be walked.
ULONGLONG HeapBytesInUse();

//! The heap bytes that nRounds loads and frees of the DLL at strPath keep,
//! after one load and free first (whatever the process itself sets up once on
//! a first load, such as the loader's own tables). Fails the test when a load
//! or free fails.
LONGLONG HeapBytesKeptByLoading(const std::wstring& strPath, unsigned nRounds);
