/* exclhost.h: the host end of the firewall exclusion tools, as a C interface.
 *
 * A host switches the firewall on or off for one network connection through
 * exclset (ExclHostSetFirewall) and asks exclprobe whether it is on
 * (ExclHostOpenSession, ExclHostQuery, ExclHostCloseSession). The library
 * writes the connection name file, starts the programs as they must be
 * started, speaks the query pipe's protocol and serialises sets on one
 * exclset folder across every process of the machine that uses it.
 *
 * Link exclhost.dll through its import library, or define EXCLHOST_STATIC and
 * link the static library exclhost_static. Every function returns an HRESULT:
 * S_OK, E_INVALIDARG (a null or malformed argument), E_OUTOFMEMORY, an
 * HRESULT_FROM_WIN32 of a platform failure, or one of the EXCLHOST_E_ codes
 * below. Strings are UTF-16 and NUL-terminated. Nothing here is thread-bound:
 * a session may be used from any thread, but from one thread at a time.
 */
#ifndef EXCLHOST_H
#define EXCLHOST_H

#include <windows.h>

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

/* ---- Result codes of our own (FACILITY_ITF, 0x0201 and up) -------------- */

//! The name cannot be written exactly in the system ANSI code page (the set tool
//! reads it in that code page). Use a name of the connection that it can hold.
#define EXCLHOST_E_NAME_NOT_REPRESENTABLE ((HRESULT)0x80040201L)
//! The name is too long: over 254 bytes in the ANSI code page (set), or over 66
//! UTF-16 units (query). Nothing was done; a connection of that name cannot be handled.
#define EXCLHOST_E_NAME_TOO_LONG          ((HRESULT)0x80040202L)
//! The name holds a carriage return, a line feed or Ctrl-Z (0x1A), which the set
//! tool's text-mode read would change. Nothing was done.
#define EXCLHOST_E_NAME_BAD_CHARACTER     ((HRESULT)0x80040203L)
//! The exclset folder's lock (its file "exclset.lock") stayed held for longer
//! than dwLockTimeoutMs: by another set, by the exclset run of an earlier set
//! that timed out or whose host died, or by any program holding that file
//! open. Nothing was written; try again later.
#define EXCLHOST_E_LOCK_TIMEOUT           ((HRESULT)0x80040204L)
//! The set tool ran and exited with 1: a current profile's list could not be read
//! or written (its trace line says which), or COM or the policy object failed.
//! Some lists may have been changed; query to see the state.
#define EXCLHOST_E_SET_FAILED             ((HRESULT)0x80040205L)
//! The set tool did not end within dwRunTimeoutMs. It was left running and may
//! still change the lists; it keeps the folder's lock until it ends, so later
//! sets wait for it. Query later to see the outcome.
#define EXCLHOST_E_SET_TIMEOUT            ((HRESULT)0x80040206L)
//! A program (exclset, or exclprobe for a session) could not be started, or the
//! name file could not be written. The Win32 error is in dwWin32Error of the
//! options and in the thread's last error. Check the path and its rights.
#define EXCLHOST_E_START_FAILED           ((HRESULT)0x80040207L)
//! The set tool ended but "connect name.dat" was still there: it did not read
//! the name. The file has been removed; the firewall state is unknown.
#define EXCLHOST_E_NAME_FILE_LEFT         ((HRESULT)0x80040208L)
//! The set tool ended with an exit code other than 0 or 1 (a crash, or it was
//! ended from outside); the code is in *pdwExitCode. Lists may be half changed.
#define EXCLHOST_E_SET_ABNORMAL_EXIT      ((HRESULT)0x80040209L)
//! No query server's pipe appeared within dwStartTimeoutMs (none was running and
//! none could be brought up, or no exclprobe path was given), or the pipe could
//! not be opened (the Win32 error is in dwWin32Error).
#define EXCLHOST_E_SERVER_NOT_AVAILABLE   ((HRESULT)0x8004020AL)
//! Another client holds the query server's only connection, for longer than
//! dwBusyTimeoutMs. Try again when that client has finished.
#define EXCLHOST_E_PIPE_BUSY              ((HRESULT)0x8004020BL)
//! The query server ended the connection, or the exclprobe the session started
//! exited with 1 (it could not serve). The session is over: close it.
#define EXCLHOST_E_SERVER_ENDED           ((HRESULT)0x8004020CL)
//! The reply was shorter than 140 bytes or did not carry the name that was asked.
//! The session is over: close it.
#define EXCLHOST_E_BAD_REPLY              ((HRESULT)0x8004020DL)
//! No reply came within dwReplyTimeoutMs; the read was cancelled. The session is
//! over: close it.
#define EXCLHOST_E_REPLY_TIMEOUT          ((HRESULT)0x8004020EL)
//! An earlier query of this session failed and ended it. Close it and open another.
#define EXCLHOST_E_SESSION_OVER           ((HRESULT)0x8004020FL)
//! The session was closed, but the exclprobe it had started did not end within
//! dwCloseTimeoutMs; a session opened now may meet it still leaving.
#define EXCLHOST_E_SERVER_STILL_RUNNING   ((HRESULT)0x80040210L)
//! The query pipe is held by a process that is not the exclprobe at the path
//! the session was given (or no path was given), or that runs under another
//! account than the host's own or the local system's. Nothing was sent to it;
//! the session is not opened. dwWin32Error says why, when the server could not
//! be examined at all.
#define EXCLHOST_E_SERVER_NOT_TRUSTED ((HRESULT)0x80040211L)

/* ---- Names ------------------------------------------------------------ */

#define EXCLHOST_NAME_FOR_SET   1u  /*!< the rules of a set: ANSI code page, 254 bytes, no CR/LF/Ctrl-Z */
#define EXCLHOST_NAME_FOR_QUERY 2u  /*!< the rule of a query: at most 66 UTF-16 units */

//! S_OK when the name can be used for dwFor (one EXCLHOST_NAME_FOR_ value, or
//! both or-ed), else the EXCLHOST_E_NAME_ code ExclHostSetFirewall or
//! ExclHostQuery would return. The empty name is allowed.
EXCLHOST_API HRESULT WINAPI ExclHostCheckName(LPCWSTR pszConnection, DWORD dwFor);

/* ---- Set -------------------------------------------------------------- */

/* cbSize-versioned: set cbSize to sizeof(EXCLHOST_SET_OPTIONS); fields past
 * a caller's cbSize take their defaults, and a cbSize below 8 is E_INVALIDARG.
 * A time-out of 0 means the default. Out fields are written only when the
 * caller's cbSize reaches them. The same holds for EXCLHOST_SESSION_OPTIONS. */
typedef struct EXCLHOST_SET_OPTIONS
{
    DWORD cbSize;
    DWORD dwLockTimeoutMs; /*!< in: wait for another set on the same folder (default 60000) */
    DWORD dwRunTimeoutMs;  /*!< in: wait for exclset to end (default 60000) */
    DWORD dwWin32Error;    /*!< out: the Win32 error behind EXCLHOST_E_START_FAILED or a platform failure, else 0 */
} EXCLHOST_SET_OPTIONS;

//! Switches the firewall on (fFirewallOn TRUE: the connection leaves every
//! current profile's excluded-interfaces list) or off for pszConnection, by one
//! run of the exclset at pszExclsetPath. The name is checked first
//! (ExclHostCheckName); nothing is written for a refused name. S_OK when exclset
//! exited 0. *pdwExitCode (optional) receives exclset's exit code, or
//! STILL_ACTIVE when it did not end, or 0xFFFFFFFF when it did not run.
EXCLHOST_API HRESULT WINAPI ExclHostSetFirewall(LPCWSTR pszExclsetPath, LPCWSTR pszConnection,
                                                BOOL fFirewallOn, EXCLHOST_SET_OPTIONS* pOptions,
                                                DWORD* pdwExitCode);

/* ---- Query ------------------------------------------------------------ */

typedef struct EXCLHOST_SESSION_* EXCLHOST_SESSION;

typedef struct EXCLHOST_SESSION_OPTIONS
{
    DWORD cbSize;
    DWORD dwStartTimeoutMs; /*!< in: wait for the server's pipe to appear (default 15000) */
    DWORD dwBusyTimeoutMs;  /*!< in: wait while another client holds the pipe (default 5000) */
    DWORD dwReplyTimeoutMs; /*!< in: wait for each reply (default 10000) */
    DWORD dwCloseTimeoutMs; /*!< in: wait, on close, for a server this session started to end (default 10000) */
    DWORD dwWin32Error;     /*!< out: the Win32 error behind EXCLHOST_E_START_FAILED or a platform failure, else 0 */
} EXCLHOST_SESSION_OPTIONS;

//! Connects to the query server: to a running one, or else to the exclprobe it
//! starts from pszExclprobePath (at most once, and once more if a server that
//! held the single-instance guard has ended meanwhile). A server is believed
//! only when it runs the image at pszExclprobePath under the host's own account
//! or LocalSystem; NULL starts none and believes none (every server found is
//! EXCLHOST_E_SERVER_NOT_TRUSTED). On failure *phSession is NULL and an
//! exclprobe the call started is ended. One session is one run of the server;
//! only one client at a time.
EXCLHOST_API HRESULT WINAPI ExclHostOpenSession(LPCWSTR pszExclprobePath,
                                                EXCLHOST_SESSION_OPTIONS* pOptions,
                                                EXCLHOST_SESSION* phSession);

//! Asks for one connection (at most 66 UTF-16 units). S_OK when a matching reply
//! came: *phrResult is the server's result for the query (S_OK only when every
//! list it needed was read) and *pfFirewallOn whether the firewall is on for the
//! connection. A failure of the exchange itself ends the session.
EXCLHOST_API HRESULT WINAPI ExclHostQuery(EXCLHOST_SESSION hSession, LPCWSTR pszConnection,
                                          HRESULT* phrResult, BOOL* pfFirewallOn);

//! Closes the pipe, which ends the server's run, and frees the session (NULL is
//! allowed). If the session started the server, waits for it to end. The handle
//! is invalid afterwards whatever the result.
EXCLHOST_API HRESULT WINAPI ExclHostCloseSession(EXCLHOST_SESSION hSession);

/* ---- Messages --------------------------------------------------------- */

//! A sentence for hr, without line end: our own text for EXCLHOST_E_ codes, the
//! system's message text otherwise. Truncated to fit; always NUL-terminated when
//! cchBuffer > 0. S_OK, or S_FALSE when the system has no text for hr (the
//! buffer then holds an empty string).
EXCLHOST_API HRESULT WINAPI ExclHostFormatError(HRESULT hr, LPWSTR pszBuffer, DWORD cchBuffer);

#ifdef __cplusplus
}
#endif

#endif /* EXCLHOST_H */
