/* exclhost.h: the host end of the firewall exclusion tools, as a C interface.
 * Its version is EXCLHOST_VERSION_MAJOR and EXCLHOST_VERSION_MINOR below.
 *
 * A host switches the firewall on or off for one network connection through
 * exclset (ExclHostSetFirewall), asks exclprobe whether it is on
 * (ExclHostOpenSession, ExclHostQuery, ExclHostCloseSession), and reads the
 * firewall's current profiles and lists itself (ExclHostReadPolicy). The
 * library writes the connection name file, starts the programs as they must
 * be started, speaks the query pipe's protocol and serialises sets on one
 * exclset folder across every process of the machine that uses it.
 *
 * Link exclhost.dll through its import library, or define EXCLHOST_STATIC and
 * link the static library exclhost_static. The header is C (C89 and later)
 * and C++. The DLL may be loaded and freed as often as a host likes: each
 * unload gives back all the memory it took.
 *
 * Results. Every function but ExclHostGetVersion and the Free functions
 * returns an HRESULT: S_OK (or S_FALSE or a success code of ours where a function says so), E_INVALIDARG
 * (a null or malformed argument), E_OUTOFMEMORY, an HRESULT_FROM_WIN32 of a
 * platform failure, or one of the EXCLHOST_E_ codes below. Strings are UTF-16 and NUL-terminated.
 * No C++ exception leaves the library: a fault it did not expect ends the
 * call with E_UNEXPECTED (E_OUTOFMEMORY when memory ran out), its out
 * parameters as for a failure, and a function that acts records it.
 *
 * Failure details. Each function that acts (ExclHostCheckName,
 * ExclHostSetFirewall, ExclHostSetFirewallForAdapter, ExclHostOpenSession,
 * ExclHostQuery, ExclHostCloseSession, ExclHostReadPolicy,
 * ExclHostListConnections, ExclHostReconcile, ExclHostReadRecord, ExclHostRestore,
 * ExclHostReadFence) records the outcome of the call
 * on the thread that made it, success or failure; ExclHostGetLastErrorInfo
 * hands out the calling thread's record. The helpers (ExclHostGetVersion,
 * ExclHostFormatError, ExclHostGetLastErrorInfo, the Free functions) leave it
 * as it is, so a host may format a code and then ask for its details. The
 * thread's Win32 last error is no part of the interface.
 *
 * Structures. Those a host fills are versioned by cbSize: set it to sizeof
 * the structure, or start from its _INIT macro. A cbSize the library does not
 * know is E_INVALIDARG. A minor version that grows a structure accepts every
 * earlier size (its _V1_0_SIZE) and gives the fields past it their defaults;
 * version 1.1 grew EXCLHOST_SET_OPTIONS (flags, the policy time-out) and
 * EXCLHOST_SET_RESULT (the report of what changed) and appended the local
 * policy's modify state to EXCLHOST_POLICY; version 1.2 grew
 * EXCLHOST_SET_RESULT (the record's outcome, the name set) and added the
 * machine's connections, the set by adapter and the reconcile. Options are
 * input only: the library never writes them.
 *
 * Time-outs. Every wait of the library is bounded. Each bound takes a time in
 * milliseconds, EXCLHOST_TIMEOUT_NONE (do not wait: give up at once unless it
 * is so already) or EXCLHOST_TIMEOUT_DEFAULT (the EXCLHOST_DEFAULT_ value of
 * that bound). INFINITE is refused with E_INVALIDARG. A NULL options pointer
 * means every default.
 *
 * Threads. Nothing here is thread-bound: a session may be used from any
 * thread, but from one thread at a time. No function changes the calling
 * thread's COM state.
 */
#ifndef EXCLHOST_H
#define EXCLHOST_H

#include <windows.h>
#include <sal.h>

#ifdef EXCLHOST_STATIC
#define EXCLHOST_API
#elif defined(EXCLHOST_BUILDING_DLL)
#define EXCLHOST_API
#else
#define EXCLHOST_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ------------------------------------------------------------ */

/* A host built against major version M works with a DLL of major version M
 * and a minor version at least its header's: compare with ExclHostGetVersion. */
#define EXCLHOST_VERSION_MAJOR 1
#define EXCLHOST_VERSION_MINOR 3
#define EXCLHOST_VERSION ((EXCLHOST_VERSION_MAJOR << 16) | EXCLHOST_VERSION_MINOR)

/* The version of the library that runs, as EXCLHOST_VERSION gives it:
 * the major version in the high word, the minor in the low word. */
EXCLHOST_API DWORD WINAPI ExclHostGetVersion(void);

/* ---- Result codes of our own ------------------------------------------ */

/* MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, n) with the customer bit
 * (0x20000000), so that none of them is also a code of the system. */

/* The name cannot be written exactly in the system ANSI code page (the set
 * tool reads it in that code page). Use a name of the connection that it can hold. */
#define EXCLHOST_E_NAME_NOT_REPRESENTABLE ((HRESULT)0xA0040201L)
/* The name is too long: over 254 bytes in the ANSI code page (set), or over
 * 66 UTF-16 units (query). Nothing was done; a connection of that name cannot
 * be handled. */
#define EXCLHOST_E_NAME_TOO_LONG          ((HRESULT)0xA0040202L)
/* The name holds a carriage return, a line feed or Ctrl-Z (0x1A), which the
 * set tool's text-mode read would change. Nothing was done. */
#define EXCLHOST_E_NAME_BAD_CHARACTER     ((HRESULT)0xA0040203L)
/* The exclset folder's lock (its file "exclset.lock") stayed held for longer
 * than the lock time-out: by another set, by the exclset run of an earlier set
 * that timed out or whose host died, or by any program holding that file open.
 * Nothing was written; try again later. When an exclset of that folder was
 * still running at the end of the wait, the error info names it (dwProcessId). */
#define EXCLHOST_E_LOCK_TIMEOUT           ((HRESULT)0xA0040204L)
/* The set tool ran and exited with 1: a current profile's list could not be
 * read or written (its trace line says which), COM or the policy object
 * failed, or another run kept the machine's lists lock (ExclSet.Lists)
 * for 30 s (nothing written then). Some lists may have been changed; query
 * to see the state. */
#define EXCLHOST_E_SET_FAILED             ((HRESULT)0xA0040205L)
/* The set tool did not end within the run time-out. It was left running and
 * may still change the lists; it keeps the folder's lock until it ends, so
 * later sets wait for it. The error info names it (dwProcessId). Query later
 * to see the outcome. */
#define EXCLHOST_E_SET_TIMEOUT            ((HRESULT)0xA0040206L)
/* A program (exclset, or exclprobe for a session) could not be started, or
 * the name file could not be written. The error info holds the Win32 error
 * and the program's path. Check the path and its rights. */
#define EXCLHOST_E_START_FAILED           ((HRESULT)0xA0040207L)
/* The set tool ended but "connect name.dat" was still there: it did not read
 * the name. The file has been removed; the firewall state is unknown. */
#define EXCLHOST_E_NAME_FILE_LEFT         ((HRESULT)0xA0040208L)
/* The set tool ended with an exit code other than 0 or 1 (a crash, or it was
 * ended from outside); the code is in the set result. Lists may be half changed. */
#define EXCLHOST_E_SET_ABNORMAL_EXIT      ((HRESULT)0xA0040209L)
/* No query server's pipe appeared within the start time-out (none was running
 * and none could be brought up, or no exclprobe path was given), or the pipe
 * could not be opened (the error info holds the Win32 error). */
#define EXCLHOST_E_SERVER_NOT_AVAILABLE   ((HRESULT)0xA004020AL)
/* Another client holds the query server's only connection, for longer than
 * the busy time-out. Try again when that client has finished. */
#define EXCLHOST_E_PIPE_BUSY              ((HRESULT)0xA004020BL)
/* The query server ended the connection, or the exclprobe the session started
 * exited with 1 (it could not serve). The session is over: close it. */
#define EXCLHOST_E_SERVER_ENDED           ((HRESULT)0xA004020CL)
/* The reply was shorter than 140 bytes or did not carry the name that was
 * asked. The session is over: close it. */
#define EXCLHOST_E_BAD_REPLY              ((HRESULT)0xA004020DL)
/* No reply came within the reply time-out; the read was cancelled. The
 * session is over: close it. */
#define EXCLHOST_E_REPLY_TIMEOUT          ((HRESULT)0xA004020EL)
/* An earlier query of this session failed and ended it. Close it and open another. */
#define EXCLHOST_E_SESSION_OVER           ((HRESULT)0xA004020FL)
/* The session was closed, but the exclprobe it had started did not end
 * within the close time-out; a session opened now may meet it still leaving. */
#define EXCLHOST_E_SERVER_STILL_RUNNING   ((HRESULT)0xA0040210L)
/* The query server's pipe is held by a program that is not the configured
 * exclprobe, or that runs under another account than the host's own or
 * LocalSystem; nothing was asked. The error info names its process and image. */
#define EXCLHOST_E_SERVER_NOT_TRUSTED     ((HRESULT)0xA0040211L)
/* The firewall policy object did not answer within the policy time-out.
 * Its read goes on in a thread of its own, which frees what it holds when it
 * ends; nothing was handed out. */
#define EXCLHOST_E_POLICY_TIMEOUT         ((HRESULT)0xA0040212L)
/* The program a session was to start is not the query server: its version
 * resource does not name exclprobe (exclset given in its place, say). Nothing
 * was started. The error info holds the path. */
#define EXCLHOST_E_NOT_QUERY_SERVER       ((HRESULT)0xA0040213L)
/* The name is empty. The set tool would put "" into the lists, or take it
 * out, which no connection is named; a set (and its what-if) refuses it
 * before anything is written or read. A query may ask for it. */
#define EXCLHOST_E_NAME_EMPTY             ((HRESULT)0xA0040214L)
/* The adapter GUID names no adapter of the machine now (a set by adapter).
 * Nothing was written. */
#define EXCLHOST_E_ADAPTER_UNKNOWN        ((HRESULT)0xA0040216L)
/* The record of what was set (its file in <Program Files>\exclfw\record, see the
 * integration guide) is damaged or of an unknown version. Nothing was changed
 * and the file was left as it is; the error info says which line and why,
 * then the file's path. Repair or remove the file. */
#define EXCLHOST_E_RECORD_DAMAGED         ((HRESULT)0xA0040217L)
/* The record's folder is not protected: it is a reparse point (a junction or
 * link), its owner is not SYSTEM or Administrators, or its DACL lets another
 * account write. Nothing was
 * changed; the error info holds the folder's path. Remove the folder (an
 * administrator), and the library makes it again with its own DACL. */
#define EXCLHOST_E_RECORD_NOT_PROTECTED   ((HRESULT)0xA0040218L)
/* A success: the set happened as its HRESULT would have said with S_OK, but
 * the record of it could not be written; the result's hrRecord says why. A
 * later reconcile does not know this exclusion. */
#define EXCLHOST_S_NOT_RECORDED           ((HRESULT)0x20040219L)
/* 1.3: an off that the administrators' fence does not allow: while the
 * machine policy EXCLHOST_FENCE_POLICY_VALUE is present, an off is made only
 * for a name that is, under the set's lock, the connection name of an adapter
 * whose description matches one of its patterns, and a value that cannot be
 * read refuses every off (ExclHostReadFence). The library decided before it
 * started exclset, or exclset refused (its exit status 6: the adapters
 * changed in between). Nothing was written to the lists, nor recorded; the
 * error info's szDetail gives the value's path and why (the adapter's
 * description, that no adapter has the name, or the policy's failure). An on
 * is never refused. */
#define EXCLHOST_E_REFUSED_BY_POLICY      ((HRESULT)0xA004021AL)
/* 1.3: the program given as exclset is not the set tool: its version
 * resource does not name exclset (exclprobe given in its place, say). Nothing
 * was written or started; the error info holds the path. */
#define EXCLHOST_E_NOT_SET_TOOL           ((HRESULT)0xA004021BL)
/* 1.3: the record could not be written ahead of a list change (its file
 * could not be replaced: another process may hold it open). The set, or the
 * reconcile's step, was refused before anything was written to the lists;
 * the result's hrRecord says why. */
#define EXCLHOST_E_RECORD_NOT_WRITTEN     ((HRESULT)0xA004021CL)
/* 1.3, a success: a reconcile (or one step of it) did its work in every
 * current profile, but a profile that is not current still holds a
 * recorded name that is to go; the record keeps it, and a later reconcile,
 * run when that profile is current, finishes it. */
#define EXCLHOST_S_PENDING                ((HRESULT)0x2004021CL)
/* 1.3, a success, in a restore's hrFolder only: the record's folder was
 * asked to go but stays, because records are left in it (another tool's,
 * one whose step failed or is pending); the result's cLeft says how many. */
#define EXCLHOST_S_FOLDER_KEPT            ((HRESULT)0x2004021DL)
/* The adapter GUID of a set by adapter is not of the form
 * {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (hex digits, braces, any case), so
 * no adapter can have it: the caller's mistake, refused before anything is
 * looked up or written (since 1.3). */
#define EXCLHOST_E_ADAPTER_GUID_INVALID   ((HRESULT)0xA0040220L)

/* ---- Failure details ------------------------------------------------------ */

typedef struct EXCLHOST_ERROR_INFO
{
    DWORD cbSize;          /* in: sizeof(EXCLHOST_ERROR_INFO) */
    HRESULT hrResult;      /* what the call returned */
    DWORD dwWin32Error;    /* the Win32 error behind it (a start failure's, or that of an HRESULT_FROM_WIN32), else 0 */
    DWORD dwProcessId;     /* the process concerned (the pipe's foreign server; the exclset left running by
                              EXCLHOST_E_SET_TIMEOUT, or the one still running at an EXCLHOST_E_LOCK_TIMEOUT), else 0 */
    WCHAR szDetail[MAX_PATH]; /* e.g. the path of the program concerned (cut to MAX_PATH - 1); "" when none */
} EXCLHOST_ERROR_INFO;

/* Fills *pInfo (cbSize set by the caller) with the outcome of the last call
 * of the library on this thread that records one. S_OK; S_FALSE when this
 * thread has no record (no such call yet, or the record could not be kept):
 * hrResult is then S_OK and every other field 0 or "". */
EXCLHOST_API HRESULT WINAPI ExclHostGetLastErrorInfo(_Inout_ EXCLHOST_ERROR_INFO* pInfo);

/* A sentence for hr, without line end: the library's own for its codes and
 * for every success code (whose values the platform's table holds as Win32
 * errors), the platform's message text for any other code (its line ends
 * made blanks), or "no description for 0x...". Never empty. S_OK;
 * HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when it was cut to fit
 * cchBuffer (still NUL-terminated); E_INVALIDARG when there is no buffer. */
EXCLHOST_API HRESULT WINAPI ExclHostFormatError(_In_ HRESULT hr, _Out_writes_z_(cchBuffer) LPWSTR pszBuffer,
                                                _In_ DWORD cchBuffer);

/* ---- Time-outs -------------------------------------------------------- */

#define EXCLHOST_TIMEOUT_NONE    0x00000000u /* do not wait */
#define EXCLHOST_TIMEOUT_DEFAULT 0xFFFFFFFEu /* the bound's EXCLHOST_DEFAULT_ value */

#define EXCLHOST_DEFAULT_LOCK_TIMEOUT_MS   60000u /* wait for another set on the same folder */
#define EXCLHOST_DEFAULT_RUN_TIMEOUT_MS    60000u /* wait for exclset to end */
#define EXCLHOST_DEFAULT_START_TIMEOUT_MS  15000u /* wait for the server's pipe to appear */
#define EXCLHOST_DEFAULT_BUSY_TIMEOUT_MS    5000u /* wait while another client holds the pipe */
#define EXCLHOST_DEFAULT_REPLY_TIMEOUT_MS  10000u /* wait for each reply */
#define EXCLHOST_DEFAULT_CLOSE_TIMEOUT_MS  10000u /* wait, on close, for a server this session started to end */
#define EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS 10000u /* wait for the policy object's answers */

/* ---- Names ------------------------------------------------------------ */

#define EXCLHOST_NAME_FOR_SET   1u  /* the rules of a set: not empty, ANSI code page, 254 bytes, no CR/LF/Ctrl-Z */
#define EXCLHOST_NAME_FOR_QUERY 2u  /* the rule of a query: at most 66 UTF-16 units */

/* S_OK when the name can be used for dwFor (one EXCLHOST_NAME_FOR_ value, or
 * both or-ed), else the EXCLHOST_E_NAME_ code ExclHostSetFirewall or
 * ExclHostQuery would return. The empty name is refused for a set
 * (EXCLHOST_E_NAME_EMPTY) and allowed for a query. */
EXCLHOST_API HRESULT WINAPI ExclHostCheckName(_In_z_ LPCWSTR pszConnection, _In_ DWORD dwFor);

/* ---- Set -------------------------------------------------------------- */

typedef struct EXCLHOST_SET_OPTIONS
{
    DWORD cbSize;
    DWORD dwLockTimeoutMs;   /* wait for another set on the same folder */
    DWORD dwRunTimeoutMs;    /* wait for exclset to end */
    /* 1.1: */
    DWORD dwFlags;           /* EXCLHOST_SET_ flags; 0 when cbSize is the 1.0 size */
    DWORD dwPolicyTimeoutMs; /* each read of the lists for the report (as ExclHostReadPolicy's) */
} EXCLHOST_SET_OPTIONS;

#define EXCLHOST_SET_OPTIONS_V1_0_SIZE 12u /* up to dwRunTimeoutMs */

#define EXCLHOST_SET_OPTIONS_INIT                                                                       \
    { sizeof(EXCLHOST_SET_OPTIONS), EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_TIMEOUT_DEFAULT, 0u,             \
      EXCLHOST_TIMEOUT_DEFAULT }

/* dwFlags: only say what the set would change. The name is checked and the
 * lists are read, nothing else: no lock is taken, no name file written, no
 * exclset started. Needs a result of the 1.1 size, whose report is the
 * answer (E_INVALIDARG without one). */
#define EXCLHOST_SET_WHAT_IF 0x00000001u

/* dwExitCode when exclset did not run (a refused name or argument, the lock
 * not had, a start that failed, a what-if). */
#define EXCLHOST_EXIT_CODE_NOT_RUN 0xFFFFFFFFu

/* The local policy's modify state (NET_FW_MODIFY_STATE): whether the local
 * lists decide. */
#define EXCLHOST_MODIFY_STATE_OK              0L /* they do */
#define EXCLHOST_MODIFY_STATE_GP_OVERRIDE     1L /* a change is written, but Group Policy's setting applies */
#define EXCLHOST_MODIFY_STATE_INBOUND_BLOCKED 2L /* all inbound traffic is blocked, whatever the lists say */

/* What a set did, or would do, to one profile's list. */
#define EXCLHOST_CHANGE_UNKNOWN     0u /* no report: see hrReport */
#define EXCLHOST_CHANGE_NOT_CURRENT 1u /* not a current profile: not touched */
#define EXCLHOST_CHANGE_ADDED       2u /* the name was put into the list (firewall off) */
#define EXCLHOST_CHANGE_REMOVED     3u /* the name was taken out of it (firewall on) */
#define EXCLHOST_CHANGE_ALREADY_SO  4u /* the list was already as asked: nothing written */
#define EXCLHOST_CHANGE_NOT_READ    5u /* the list could not be read, before or after the run (hrList) */
#define EXCLHOST_CHANGE_NOT_WRITTEN 6u /* read both times, still not as asked: the run's failure for it */

typedef struct EXCLHOST_PROFILE_CHANGE
{
    LONG lProfileType; /* EXCLHOST_PROFILE_PUBLIC, _PRIVATE or _DOMAIN */
    DWORD dwChange;    /* EXCLHOST_CHANGE_ */
    HRESULT hrList;    /* for EXCLHOST_CHANGE_NOT_READ, the read's failure; else S_OK */
} EXCLHOST_PROFILE_CHANGE;

/* What a set did, beyond its HRESULT. The caller sets cbSize; the library
 * writes every other field it knows on every path once cbSize is one it
 * knows. */
typedef struct EXCLHOST_SET_RESULT
{
    DWORD cbSize;     /* in: sizeof(EXCLHOST_SET_RESULT), or EXCLHOST_SET_RESULT_V1_0_SIZE for no report */
    DWORD dwExitCode; /* exclset's exit code; STILL_ACTIVE when it did not end; EXCLHOST_EXIT_CODE_NOT_RUN */
    /* 1.1: the report. With this size the library reads the lists under the
     * set's lock before and after the exclset run (in process, as
     * ExclHostReadPolicy does) and compares them. */
    HRESULT hrReport;           /* S_OK: aProfiles holds the report; else why there is none (the
                                   mask could not be read, the set failed before or during its run) */
    LONG lCurrentProfileTypes;  /* the current profiles as read before the run; 0: no current
                                   profile, nothing to change */
    HRESULT hrModifyState;      /* the read of the modify state; it failing spoils nothing else */
    LONG lModifyState;          /* EXCLHOST_MODIFY_STATE_, when hrModifyState succeeded */
    EXCLHOST_PROFILE_CHANGE aProfiles[3]; /* EXCLHOST_PROFILE_COUNT: public, private, domain */
    /* 1.2: */
    HRESULT hrRecord;           /* S_OK: the record now says what the set did; S_FALSE: nothing to
                                   record (nothing set, a what-if, or the name belongs to no
                                   adapter); else the record's failure (the set still happened) */
    WCHAR szConnection[256];    /* the name that was set (for a set by adapter, its FriendlyName
                                   under the lock); "" when none was */
} EXCLHOST_SET_RESULT;

#define EXCLHOST_SET_RESULT_V1_0_SIZE 8u  /* up to dwExitCode */
#define EXCLHOST_SET_RESULT_V1_1_SIZE 60u /* up to aProfiles */

#define EXCLHOST_SET_RESULT_INIT                                                                        \
    { sizeof(EXCLHOST_SET_RESULT), EXCLHOST_EXIT_CODE_NOT_RUN, E_FAIL, 0L, E_FAIL, 0L,                  \
      { { EXCLHOST_PROFILE_PUBLIC, 0u, 0L }, { EXCLHOST_PROFILE_PRIVATE, 0u, 0L },                    \
        { EXCLHOST_PROFILE_DOMAIN, 0u, 0L } }, E_FAIL, { 0 } }

/* Switches the firewall on (fFirewallOn TRUE: the connection leaves every
 * current profile's excluded-interfaces list) or off for pszConnection, by
 * one run of the exclset at pszExclsetPath. The name is checked first
 * (ExclHostCheckName); nothing is written for a refused name. S_OK when
 * exclset exited 0. A what-if is S_OK only when the mask and every current
 * profile's list were read; else it returns the failure of that read (for a
 * list: the first current profile's hrList in the report). pOptions NULL:
 * the default time-outs; pResult NULL: no result wanted. A failed read for
 * the report never stops the set: it is said in the report.
 *
 * The record (1.2). Every set that is no what-if is recorded in the
 * machine's record of what was set (its place and format: the integration
 * guide), under the record's lock, which is taken before the set's: an off
 * for a name that an adapter has at that moment (looked up under the set's
 * lock) records that adapter's GUID, the name, the profiles where the name
 * was added (EXCLHOST_CHANGE_ADDED), the time and the host's program file
 * name; an on takes the profiles it cleared out of every record of that name.
 * For this a set reads the lists as for its report whenever the record needs
 * them, whatever the result's size. A damaged record stops the set before
 * anything is written (EXCLHOST_E_RECORD_DAMAGED). (1.3) The record is
 * written ahead of the run with what it may do, and a write ahead that
 * fails stops the set with nothing written (EXCLHOST_E_RECORD_NOT_WRITTEN);
 * a set that was made but whose outcome could not be written gives
 * EXCLHOST_S_NOT_RECORDED, its record saying "in flight" until the next set
 * or reconcile settles it from the lists.
 *
 * (1.3) Only the set tool is started: a file at pszExclsetPath whose version
 * resource does not name exclset is EXCLHOST_E_NOT_SET_TOOL, before any lock
 * is waited for or anything written. An off is asked of the administrators'
 * fence under the folder's lock, once the name is resolved, before exclset
 * starts; a refused one is EXCLHOST_E_REFUSED_BY_POLICY with nothing written,
 * started or recorded (dwExitCode EXCLHOST_EXIT_CODE_NOT_RUN; exclset's own
 * refusal, its exit 6, is the same code). A what-if off says so with the
 * same code. */
EXCLHOST_API HRESULT WINAPI ExclHostSetFirewall(_In_z_ LPCWSTR pszExclsetPath, _In_z_ LPCWSTR pszConnection,
                                                _In_ BOOL fFirewallOn, _In_opt_ const EXCLHOST_SET_OPTIONS* pOptions,
                                                _Inout_opt_ EXCLHOST_SET_RESULT* pResult);

/* The same set for the connection of one adapter (1.2): pszAdapterGuid is its
 * interface GUID as GetAdaptersAddresses' AdapterName gives it, "{...}" (any
 * case). After the set's lock is taken its connection name (FriendlyName) is
 * looked up and set, and recorded as ExclHostSetFirewall records; the name is
 * in the result's szConnection. An adapter the machine does not have now is
 * EXCLHOST_E_ADAPTER_UNKNOWN, with nothing written; a pszAdapterGuid not of
 * the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" is
 * EXCLHOST_E_ADAPTER_GUID_INVALID (since 1.3), before anything else. */
EXCLHOST_API HRESULT WINAPI ExclHostSetFirewallForAdapter(_In_z_ LPCWSTR pszExclsetPath,
                                                          _In_z_ LPCWSTR pszAdapterGuid, _In_ BOOL fFirewallOn,
                                                          _In_opt_ const EXCLHOST_SET_OPTIONS* pOptions,
                                                          _Inout_opt_ EXCLHOST_SET_RESULT* pResult);

/* ---- Query ------------------------------------------------------------ */

typedef struct EXCLHOST_SESSION_* EXCLHOST_SESSION;

typedef struct EXCLHOST_SESSION_OPTIONS
{
    DWORD cbSize;
    DWORD dwStartTimeoutMs; /* wait for the server's pipe to appear */
    DWORD dwBusyTimeoutMs;  /* wait while another client holds the pipe */
    DWORD dwReplyTimeoutMs; /* wait for each reply */
    DWORD dwCloseTimeoutMs; /* wait, on close, for a server this session started to end */
} EXCLHOST_SESSION_OPTIONS;

#define EXCLHOST_SESSION_OPTIONS_INIT                                                                   \
    { sizeof(EXCLHOST_SESSION_OPTIONS), EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_TIMEOUT_DEFAULT,             \
      EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_TIMEOUT_DEFAULT }

/* Connects to the query server: to a running one, or else to the exclprobe it
 * starts from pszExclprobePath. The pipe's server is believed only when it
 * runs that exclprobe.exe, as the host's own account or LocalSystem; with
 * pszExclprobePath NULL nothing is started and no server can be believed
 * (EXCLHOST_E_SERVER_NOT_TRUSTED). Only the query server is ever started: a
 * file whose version resource does not name exclprobe is refused
 * (EXCLHOST_E_NOT_QUERY_SERVER) before anything runs. Before a failed open
 * returns, an exclprobe that the session started is ended. *phSession is NULL
 * on failure. One session is one run of the server; only one client at a
 * time. Sessions of every process of the machine take turns at looking for
 * and starting a server (a mutex in the product's private namespace), so that
 * sessions opened at once are served one after the other, each within its own
 * bounds: the busy time-out counts afresh for each client that holds the pipe.
 * The turn only orders starts: a session that cannot have it within 3 s, or
 * cannot open it (another account's turn), goes on without it and is served
 * as before. Where the platform has no private namespaces the turn is
 * Global\ExclHostQueryServerStart, and a session that opens says so in the
 * error info's szDetail (hrResult S_OK). */
EXCLHOST_API HRESULT WINAPI ExclHostOpenSession(_In_opt_z_ LPCWSTR pszExclprobePath,
                                                _In_opt_ const EXCLHOST_SESSION_OPTIONS* pOptions,
                                                _Outptr_result_nullonfailure_ EXCLHOST_SESSION* phSession);

/* Asks for one connection (at most 66 UTF-16 units). S_OK when a matching
 * reply came: *phrResult is the server's result for the query (S_OK only when
 * every list it needed was read) and, when it succeeded, *pfFirewallOn whether
 * the firewall is on for the connection. When *phrResult is a failure (a list
 * that could not be read, no policy object) the state is unknown: the library
 * still writes the reply's flag to *pfFirewallOn as the server sent it (from
 * exclprobe TRUE, unless a list it did read names the connection), and it
 * means nothing; read neither "on" nor "off" from it. A failure of the
 * exchange itself ends the session. */
EXCLHOST_API HRESULT WINAPI ExclHostQuery(_In_ EXCLHOST_SESSION hSession, _In_z_ LPCWSTR pszConnection,
                                          _Out_ HRESULT* phrResult, _Out_ BOOL* pfFirewallOn);

/* Closes the pipe, which ends the server's run, and frees the session (NULL
 * is allowed). If the session started the server, waits for it to end. The
 * handle is invalid afterwards whatever the result. */
EXCLHOST_API HRESULT WINAPI ExclHostCloseSession(_In_opt_ EXCLHOST_SESSION hSession);

/* ---- Policy ----------------------------------------------------------- */

/* The profiles, in the order every operation over the current profiles walks
 * them, with their NET_FW_PROFILE2 bits. */
#define EXCLHOST_PROFILE_COUNT   3
#define EXCLHOST_PROFILE_PUBLIC  4L
#define EXCLHOST_PROFILE_PRIVATE 2L
#define EXCLHOST_PROFILE_DOMAIN  1L

/* One element of an excluded-interfaces list. Only a string names a
 * connection; the lists compare names exactly (case and blanks count). */
typedef struct EXCLHOST_LIST_ENTRY
{
    LPCWSTR pszName;   /* the name, NUL-terminated; NULL when the element is not a string */
    DWORD cchName;     /* its length in UTF-16 units without the NUL (a name may hold NULs) */
    WORD wVarType;     /* the element's VARTYPE: VT_BSTR for a name */
} EXCLHOST_LIST_ENTRY;

typedef struct EXCLHOST_PROFILE_LIST
{
    LONG lProfileType;  /* EXCLHOST_PROFILE_PUBLIC, _PRIVATE or _DOMAIN */
    BOOL fCurrent;      /* its bit is set in lCurrentProfileTypes */
    HRESULT hrList;     /* S_OK when the list was read; else why not (DISP_E_TYPEMISMATCH: no list's shape) */
    DWORD cEntries;     /* 0 when hrList failed */
    const EXCLHOST_LIST_ENTRY* pEntries; /* cEntries elements in the list's order */
} EXCLHOST_PROFILE_LIST;

/* The firewall's state as the policy object gives it. One block: free it
 * with ExclHostFreePolicy, which frees every pointer in it. */
typedef struct EXCLHOST_POLICY
{
    DWORD cbSize;               /* sizeof(EXCLHOST_POLICY) as the running library knows it */
    LONG lCurrentProfileTypes;  /* the current profiles' NET_FW_PROFILE2 bits */
    EXCLHOST_PROFILE_LIST aProfiles[EXCLHOST_PROFILE_COUNT]; /* public, private, domain */
    /* 1.1 (present when cbSize reaches it): */
    HRESULT hrModifyState;      /* the read of the local policy's modify state; its failure is no failure of the read */
    LONG lModifyState;          /* EXCLHOST_MODIFY_STATE_ (or another value the object gave), when hrModifyState succeeded */
} EXCLHOST_POLICY;

/* Reads the current profiles and every profile's list, changing nothing and
 * starting no program. The policy object is created in process on a thread of
 * the library's own, in an apartment of its own. dwTimeoutMs bounds the read
 * (EXCLHOST_TIMEOUT_DEFAULT: EXCLHOST_DEFAULT_POLICY_TIMEOUT_MS; then
 * EXCLHOST_E_POLICY_TIMEOUT). S_OK when the mask and every list were read;
 * S_FALSE when the mask was read but not every list (see each hrList; the
 * modify state's read counts for nothing here); otherwise the failure of
 * COM, of the object's creation or of the mask, and *ppPolicy is NULL. */
EXCLHOST_API HRESULT WINAPI ExclHostReadPolicy(_In_ DWORD dwTimeoutMs,
                                               _Outptr_result_nullonfailure_ EXCLHOST_POLICY** ppPolicy);

/* Frees what ExclHostReadPolicy handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreePolicy(_In_opt_ EXCLHOST_POLICY* pPolicy);

/* ---- Connections (1.2) ------------------------------------------------- */

#define EXCLHOST_CONNECTION_UP 0x00000001u /* dwFlags: its OperStatus is up */

/* One interface of the machine, IP-bound or not. */
typedef struct EXCLHOST_CONNECTION
{
    LPCWSTR pszAdapterGuid;  /* AdapterName: "{...}", what stays when the connection is renamed */
    LPCWSTR pszName;         /* FriendlyName: the connection's name, as the lists hold it */
    LPCWSTR pszDescription;  /* "" when none */
    DWORD dwIfType;          /* IFTYPE: 6 ethernet, 71 wifi, 24 loopback, ... */
    DWORD dwFlags;           /* EXCLHOST_CONNECTION_ flags */
} EXCLHOST_CONNECTION;

/* One block: free it with ExclHostFreeConnections. */
typedef struct EXCLHOST_CONNECTIONS
{
    DWORD cbSize;            /* sizeof(EXCLHOST_CONNECTIONS) as the running library knows it */
    DWORD cConnections;
    const EXCLHOST_CONNECTION* pConnections; /* in the platform's order; NULL when there is none */
} EXCLHOST_CONNECTIONS;

/* The machine's connections as GetAdaptersAddresses gives them now. S_OK
 * (also with none); else the Win32 failure, and *ppConnections is NULL. */
EXCLHOST_API HRESULT WINAPI ExclHostListConnections(_Outptr_result_nullonfailure_ EXCLHOST_CONNECTIONS** ppConnections);

/* Frees what ExclHostListConnections handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreeConnections(_In_opt_ EXCLHOST_CONNECTIONS* pConnections);

/* ---- Reconcile (1.2) --------------------------------------------------- */

/* What the reconcile did, or would do, for one record. */
#define EXCLHOST_RECONCILE_KEEP         1u /* the adapter still has the name: nothing */
#define EXCLHOST_RECONCILE_RENAME       2u /* it has a new name: the old one out, the new one in */
#define EXCLHOST_RECONCILE_REMOVE       3u /* it is gone: the name out, the record dropped */
#define EXCLHOST_RECONCILE_REMOVE_TAKEN 4u /* it is gone and another adapter has the name: the name out */

typedef struct EXCLHOST_RECONCILE_STEP
{
    DWORD dwAction;          /* EXCLHOST_RECONCILE_ */
    HRESULT hrStep;          /* S_OK when every set of the step succeeded (or, for a what-if, its
                                lists were read); (1.3) EXCLHOST_S_PENDING when a profile of the record
                                was not current; else the first set's failure (EXCLHOST_E_RECORD_NOT_WRITTEN:
                                its write ahead failed, nothing was changed) */
    WCHAR szAdapterGuid[40]; /* the record's adapter */
    WCHAR szName[256];       /* the name the record held */
    WCHAR szNewName[256];    /* RENAME: the adapter's name now; REMOVE_TAKEN: "" */
    WCHAR szOtherAdapterGuid[40]; /* REMOVE_TAKEN: the adapter that has the name now (the warning) */
    EXCLHOST_PROFILE_CHANGE aRemoved[3]; /* the old name's removal, per profile; CHANGE_UNKNOWN for KEEP and
                                            for a profile the record does not hold; (1.3) CHANGE_NOT_CURRENT
                                            with hrStep EXCLHOST_S_PENDING: still to do there */
    EXCLHOST_PROFILE_CHANGE aAdded[3];   /* RENAME: the new name's addition (made first); else CHANGE_UNKNOWN */
} EXCLHOST_RECONCILE_STEP;

/* One block: free it with ExclHostFreeReconcile. */
typedef struct EXCLHOST_RECONCILE_RESULT
{
    DWORD cbSize;            /* sizeof(EXCLHOST_RECONCILE_RESULT) as the running library knows it */
    HRESULT hrRecord;        /* the record's saves around the steps: S_OK, S_FALSE when nothing changed
                                (or a what-if), else the first failure */
    DWORD cSteps;
    const EXCLHOST_RECONCILE_STEP* pSteps; /* one per record, in the record's order */
} EXCLHOST_RECONCILE_RESULT;

/* Brings the lists after the adapters: for each record (see
 * ExclHostSetFirewall), by its adapter's state now. Every change is one run
 * of the exclset at pszExclsetPath with a profile mask (1.3): a name goes out
 * of, or into, only the current profiles where the record holds it, a
 * rename's new name in before the old one goes out, and the record is
 * written ahead of and after each change. List entries whose name no record
 * holds in that profile are never touched; nor is a name in a profile where
 * another record still holds it. pOptions as for a set (EXCLHOST_SET_WHAT_IF: change
 * nothing, write nothing, say what would be done; its timeouts bound each
 * set). The record's lock is held from its load to its last save. S_OK when
 * every step succeeded and the record was saved; S_FALSE when a step failed
 * (the others still ran: see each hrStep) or the record could not be saved
 * (hrRecord); (1.3) EXCLHOST_S_PENDING when nothing failed but a profile that
 * is not current still holds a name that is to go (those steps' hrStep); a failure before any step (EXCLHOST_E_RECORD_DAMAGED, the
 * record's lock, the connections or the lists not read) leaves *ppResult
 * NULL. The record file is replaced whole or not at all. */
EXCLHOST_API HRESULT WINAPI ExclHostReconcile(_In_z_ LPCWSTR pszExclsetPath,
                                              _In_opt_ const EXCLHOST_SET_OPTIONS* pOptions,
                                              _Outptr_result_nullonfailure_ EXCLHOST_RECONCILE_RESULT** ppResult);

/* Frees what ExclHostReconcile handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreeReconcile(_In_opt_ EXCLHOST_RECONCILE_RESULT* pResult);

/* ---- Record (1.3) ----------------------------------------------------- */

/* One line of the record of what was set (see ExclHostSetFirewall): an
 * adapter, a name a set of ours made for it, and per profile what the lists
 * hold because of it. */
typedef struct EXCLHOST_RECORD_ENTRY
{
    WCHAR szAdapterGuid[40]; /* "{...}", as the set found it */
    WCHAR szName[256];       /* the connection name that was set */
    LONG lProfilesHeld;      /* the profiles whose list holds the name because a set of ours put it there;
                                where the adapter is gone or renamed, what a reconcile is still to take out */
    LONG lProfilesAdding;    /* in flight: a set or reconcile wrote ahead that it may put the name into these,
                                and its outcome was not written; the next one settles them from the lists */
    LONG lProfilesRemoving;  /* in flight: likewise, taking it out of these (held ones) */
    FILETIME ftSet;          /* when it was set (UTC) */
    WCHAR szTool[260];       /* the program that set it (its file name) */
} EXCLHOST_RECORD_ENTRY;

/* One block: free it with ExclHostFreeRecord. */
typedef struct EXCLHOST_RECORD
{
    DWORD cbSize;  /* sizeof(EXCLHOST_RECORD) as the running library knows it */
    DWORD cbEntry; /* sizeof(EXCLHOST_RECORD_ENTRY) as the running library knows it: the step from one entry to
                      the next; a later version may grow the entry, and a host reads only the fields it knows */
    DWORD cEntries;
    const EXCLHOST_RECORD_ENTRY* pEntries; /* in the record's order; NULL when there is none */
} EXCLHOST_RECORD;

/* Reads the machine's record of what was set as it is now, without its
 * lock (a save replaces the file whole, so a read sees one record whole) and
 * writing nothing. S_OK (an absent record is one of no entries); else
 * EXCLHOST_E_RECORD_DAMAGED (the error info says which line and why),
 * EXCLHOST_E_RECORD_NOT_PROTECTED or the read's failure, and *ppRecord is
 * NULL. */
EXCLHOST_API HRESULT WINAPI ExclHostReadRecord(_Outptr_result_nullonfailure_ EXCLHOST_RECORD** ppRecord);

/* Frees what ExclHostReadRecord handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreeRecord(_In_opt_ EXCLHOST_RECORD* pRecord);

/* ---- Restore (since 1.3) ------------------------------------------------ */

#define EXCLHOST_RESTORE_WHAT_IF       0x00000001u /* change nothing, write nothing, say what would be done */
#define EXCLHOST_RESTORE_REMOVE_FOLDER 0x00000002u /* once nothing is left recorded, remove the record's folder */

typedef struct EXCLHOST_RESTORE_OPTIONS
{
    DWORD cbSize;            /* sizeof(EXCLHOST_RESTORE_OPTIONS) */
    DWORD dwFlags;           /* EXCLHOST_RESTORE_ flags */
    DWORD dwLockTimeoutMs;   /* as a set's: the record's and the folder's locks */
    DWORD dwRunTimeoutMs;    /* each run of exclset */
    DWORD dwPolicyTimeoutMs; /* each read of the lists */
    LPCWSTR pszTool;         /* NULL or "": every record; else only the records this program made (its file
                                name, e.g. L"host.exe", as the record's tool; compared without regard to case) */
} EXCLHOST_RESTORE_OPTIONS;

#define EXCLHOST_RESTORE_OPTIONS_INIT                                                                   \
    { sizeof(EXCLHOST_RESTORE_OPTIONS), 0u, EXCLHOST_TIMEOUT_DEFAULT, EXCLHOST_TIMEOUT_DEFAULT,        \
      EXCLHOST_TIMEOUT_DEFAULT, NULL }

/* What the restore did, or would do, for one record. */
typedef struct EXCLHOST_RESTORE_STEP
{
    HRESULT hrStep;          /* S_OK: the name is out of every profile the record held (or stays there for
                                another record) and the record is dropped (a what-if: the lists were read);
                                EXCLHOST_S_PENDING: a profile of the record was not current, and the record
                                keeps it; else the set's failure, and the record keeps what it held */
    LONG lProfilesHeld;      /* the profiles the record held before the step */
    LONG lNameStays;         /* of those, the ones where another record still holds the name: the record lets
                                go of them and the name stays in their lists */
    WCHAR szAdapterGuid[40]; /* the record's adapter */
    WCHAR szName[256];       /* the name it held */
    WCHAR szTool[260];       /* the program that made it */
    EXCLHOST_PROFILE_CHANGE aRemoved[3]; /* the name's removal, per profile; CHANGE_UNKNOWN for a profile it
                                            does not touch; CHANGE_NOT_CURRENT with EXCLHOST_S_PENDING */
} EXCLHOST_RESTORE_STEP;

/* One block: free it with ExclHostFreeRestore. */
typedef struct EXCLHOST_RESTORE_RESULT
{
    DWORD cbSize;            /* sizeof(EXCLHOST_RESTORE_RESULT) as the running library knows it */
    HRESULT hrRecord;        /* the record's saves around the steps: S_OK, S_FALSE when nothing changed
                                (or a what-if), else the first failure */
    HRESULT hrFolder;        /* EXCLHOST_RESTORE_REMOVE_FOLDER: S_OK when the folder (and the older
                                version's) is gone; EXCLHOST_S_FOLDER_KEPT when records are left; else
                                why it could not go. S_FALSE when not asked, or a what-if */
    DWORD cLeft;             /* the records left in the record after the restore, every tool's */
    DWORD cSteps;
    const EXCLHOST_RESTORE_STEP* pSteps; /* one per record restored, in the record's order; NULL when none */
} EXCLHOST_RESTORE_RESULT;

/* Switches back on what the record says the library switched off: for each
 * record (of pOptions->pszTool, or every one), its name goes out of the
 * lists by one run of the exclset at pszExclsetPath with a profile mask,
 * only in the current profiles where the record holds it, and the record
 * is written ahead of and after that change, so that it always says what
 * the lists hold; a record is dropped once the name is out of all its
 * profiles. List entries whose name no record holds are never touched; nor
 * is a name in a profile where a record that stays (another tool's) holds
 * it; of records that are restored together and share a name, the last
 * takes it out. The record's lock is held from its load to its last save,
 * the in-flight profiles are settled first (as a reconcile does).
 * EXCLHOST_RESTORE_REMOVE_FOLDER: afterwards, when nothing at all is left
 * recorded, the record's folder goes with the files the library makes in
 * it (the record, its lock file, ".new" and ".damaged-" copies), and so
 * does the folder an older version kept the record in (%ProgramData%\exclfw)
 * where the library would have read one from it, and "<Program Files>\exclfw"
 * when that is then empty; a file of anyone else's keeps its folder
 * (hrFolder). pOptions NULL: every record, the default time-outs. S_OK when
 * every step succeeded and the record was saved (and, when asked, the
 * folder went or is kept for records left); S_FALSE when a step failed (the
 * others still ran: see each hrStep), the record could not be saved
 * (hrRecord) or the folder could not be removed (hrFolder);
 * EXCLHOST_S_PENDING when nothing failed but a profile that is not current
 * still holds a name (those steps' hrStep). Nothing recorded: S_OK, no step,
 * nothing written. A failure before any step (EXCLHOST_E_RECORD_DAMAGED,
 * EXCLHOST_E_RECORD_NOT_PROTECTED, the record's lock) leaves *ppResult NULL. */
EXCLHOST_API HRESULT WINAPI ExclHostRestore(_In_z_ LPCWSTR pszExclsetPath,
                                            _In_opt_ const EXCLHOST_RESTORE_OPTIONS* pOptions,
                                            _Outptr_result_nullonfailure_ EXCLHOST_RESTORE_RESULT** ppResult);

/* Frees what ExclHostRestore handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreeRestore(_In_opt_ EXCLHOST_RESTORE_RESULT* pResult);

/* ---- The administrators' fence (1.3) ------------------------------------ */

/* The machine policy that fences offs (the Group Policy template writes it):
 * a REG_MULTI_SZ of adapter description patterns, '*' any run of characters,
 * '?' one, any case. No environment variable or option redirects it. */
#define EXCLHOST_FENCE_POLICY_VALUE L"HKLM\\SOFTWARE\\Policies\\exclfw\\AllowedAdapters"

#define EXCLHOST_FENCE_NONE       0u /* no key or no value: every off is allowed, as before the fence */
#define EXCLHOST_FENCE_IN_FORCE   1u /* the patterns decide (none: no off is allowed) */
#define EXCLHOST_FENCE_UNREADABLE 2u /* present but not readable as a list (hrPolicy): every off is refused */

/* One adapter of the machine as the fence sees it now. */
typedef struct EXCLHOST_FENCE_ADAPTER
{
    LPCWSTR pszName;        /* its connection name (FriendlyName) */
    LPCWSTR pszDescription; /* the driver's description, which the patterns match; "" when none */
    BOOL fOffAllowed;       /* an off for its name would be allowed now */
    LPCWSTR pszPattern;     /* the pattern that allows it; NULL when none does */
} EXCLHOST_FENCE_ADAPTER;

/* One block: free it with ExclHostFreeFence. */
typedef struct EXCLHOST_FENCE
{
    DWORD cbSize;            /* sizeof(EXCLHOST_FENCE) as the running library knows it */
    DWORD dwState;           /* EXCLHOST_FENCE_ */
    HRESULT hrPolicy;        /* UNREADABLE: why (HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH) for a value of
                                another type); else S_OK */
    HRESULT hrAdapters;      /* IN_FORCE: the adapters' read; a failure refuses every off; else S_OK */
    DWORD cPatterns;
    const LPCWSTR* ppszPatterns; /* IN_FORCE: the patterns in the value's order; NULL when none */
    DWORD cAdapters;
    const EXCLHOST_FENCE_ADAPTER* pAdapters; /* IN_FORCE with the adapters read: every adapter, in the
                                                platform's order; else NULL */
} EXCLHOST_FENCE;

/* Reads the fence as a set would meet it now: the policy value and, while it
 * is in force, the machine's adapters and for each whether an off for its
 * name is allowed (by the one rule a set and exclset decide with). Changes
 * nothing, starts nothing. S_OK, whatever the fence says (an unreadable
 * policy is an answer: every off refused); S_FALSE when the policy is in
 * force but the adapters could not be read (hrAdapters); E_OUTOFMEMORY, and
 * *ppFence NULL. */
EXCLHOST_API HRESULT WINAPI ExclHostReadFence(_Outptr_result_nullonfailure_ EXCLHOST_FENCE** ppFence);

/* Frees what ExclHostReadFence handed out (NULL is allowed). */
EXCLHOST_API void WINAPI ExclHostFreeFence(_In_opt_ EXCLHOST_FENCE* pFence);

#ifdef __cplusplus
}
#endif

#endif /* EXCLHOST_H */
