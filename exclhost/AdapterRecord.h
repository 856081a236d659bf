#pragma once
// The record of what the library set: which adapter each "off" was made for,
// under which name, so that a later reconcile can follow the adapter when its
// name changes or it goes away. One file per machine, written whole or not at
// all.
//
// Place: <Program Files>\exclfw\record\adapter-record.txt, beside its lock
// file adapter-record.txt.lock (RecordFolder.h, RecordLock.h). Program Files
// is the 64-bit one as HKLM's ProgramFilesDir names it, never the
// environment, which a process that starts a host could steer; only
// administrators can make folders there. The folder is made with a protected
// DACL (SYSTEM and Administrators full control, nobody else anything),
// inherited by the record and its lock file, so no other account can write
// the record, hold it open, or hold its lock. A folder found there is used
// only when it is no reparse point, its owner is SYSTEM, Administrators or
// the account that sets now, and its DACL lets no other account write
// (EXCLHOST_E_RECORD_NOT_PROTECTED otherwise). A record an older version left
// in %ProgramData%\exclfw (a folder any user could have made first, so only
// one an administrator made counts) is moved in once, when the new folder
// has none.
//
// EXCLFW_RECORD_DIR, when set, names the folder instead (tests run many hosts
// at once). It is no hole: a process can set only its own environment, so it
// redirects only its own writes, and the same folder checks apply; the
// machine's record stays protected by its folder's DACL.
//
// Format (UTF-8, no BOM, every line ended by LF alone), version 2:
//   exclfw adapter record 2
//   <GUID> TAB <held> TAB <adding> TAB <removing> TAB <time> TAB <tool> TAB <name>
// GUID as "{8-4-4-4-12}" hex digits; held, adding, removing and time in
// decimal without a leading zero; time a FILETIME. The three profile fields
// are NET_FW_PROFILE2 bits (0..7), per profile of the name:
//   held      its list holds the name because a set of ours put it there;
//   adding    a set is being made that may put it there (written before the
//             set, cleared by its outcome);
//   removing  a set is being made that may take it out (likewise).
// adding and removing are a write-ahead: a record whose last save failed, or
// whose writer died, says "in flight" for those profiles rather than
// something false, and the next set or reconcile settles them from the lists
// (see RecordInFlight.h). A line holds at least one profile, removing only
// held ones and adding none that are held; no two lines hold one adapter and
// one name. tool is the program's file name, with no control character;
// name is one a set takes (NameRules::ForSet: non-empty, at most 254 bytes
// in the ANSI code page, no CR, LF, Ctrl-Z or NUL). Both with "\\" for a
// backslash and "\uXXXX" (upper-case hex) for each other control unit
// (below U+0020, and U+007F) and each unpaired surrogate, nothing else
// escaped. A record still to be taken out of a profile (an adapter gone or
// renamed, a profile that was not current) is one whose held bits remain.
//
// Version 1 ("exclfw adapter record 1", the fields GUID, profiles, time,
// tool, name) is read as version 2 with held = profiles and nothing in
// flight, under the same rules; the next save writes version 2. Any other
// first line, and anything else, makes the file damaged.
//
// A damaged file: Load refuses it with EXCLHOST_E_RECORD_DAMAGED and says why
// (line and fault, then the path) in the thread's error info. Set and
// reconcile then refuse with that message and change nothing; the
// administrator removes or repairs the file. Should Save ever meet a damaged
// file, it first copies it to "<file>.damaged-<UTC time>" and replaces it only
// once the copy is made.
//
// Callers: every Save, and every Load that a Save follows, under one
// CRecordLock (one writer at a time, so the temporary file has one name,
// "<file>.new"). Load's refusal is in the error info already: an entry
// point hands it on as it is.

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"

namespace ExclHostImpl
{
struct CAdapterRecord
{
    std::wstring strAdapterGuid; // "{...}" as GetAdaptersAddresses' AdapterName gives it
    std::wstring strName;        // the connection name that was set (FriendlyName at the time)
    LONG lProfilesAdded = 0;     // held: the profiles whose list holds the name because we put it there
    LONG lProfilesAdding = 0;    // in flight: a set may be putting it into these (write-ahead)
    LONG lProfilesRemoving = 0;  // in flight: a set may be taking it out of these (write-ahead)
    ULONGLONG ullTimeSet = 0;    // FILETIME as 100 ns since 1601, UTC
    std::wstring strTool;        // who set it: the program's file name (e.g. "exclctl.exe") or the host's
};

namespace AdapterRecord
{
//! The record's file: one per machine (see above). Its folder is made with
//! its DACL when missing, and checked when present.
HRESULT Path(std::wstring* pstrPath);

//! Whether two records say the same, field by field.
bool Equal(const std::vector<CAdapterRecord>& a, const std::vector<CAdapterRecord>& b);

//! Reads the record: S_OK (an absent file is an empty record). A damaged or
//! unknown file is refused with EXCLHOST_E_RECORD_DAMAGED and the reason in
//! the error info, never overwritten.
HRESULT Load(const std::wstring& strPath, std::vector<CAdapterRecord>* pRecords);

//! Writes the whole record atomically: "<file>.new" written, flushed, then
//! moved over the file (MoveFileExW, REPLACE_EXISTING | WRITE_THROUGH). A
//! process that dies at any step leaves the whole old or the whole new
//! record. E_INVALIDARG for a record that Load would refuse (see the
//! format above). A Save that cannot replace the file leaves the old one.
HRESULT Save(const std::wstring& strPath, const std::vector<CAdapterRecord>& records);

//! The points of Save where a process may die, for the test that ends one
//! there. In order.
enum class ESaveStep
{
    TempCreated,     // "<file>.new" made, empty
    TempHalfWritten, // half its bytes written
    TempWritten,     // all written
    TempFlushed,     // FlushFileBuffers done
    Replaced,        // moved over the file
};

//! A test program's seam: called at each step of every Save of the process.
//! Null (the default) in every product.
using PfnSaveStepHook = void (*)(ESaveStep step);
void SetSaveStepHook(PfnSaveStepHook pfnHook);
} // namespace AdapterRecord
} // namespace ExclHostImpl
