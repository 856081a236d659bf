#pragma once
// exclctl's exit statuses: the one table that the help text, the JSON and the
// README's table are made from.

#include <windows.h>

// No value but one is one the runtime or the loader also gives a process: 1
// and 255 are generic, 3 is abort's, and a crash's NTSTATUS cut to 8 bits (as
// Wine reports it) gives 5 for an access violation, 9 for a stack buffer
// overrun, 53 for a missing DLL. The one is 1, which check alone gives: the
// fleet tools' detection rules read 0 as compliant and 1 as not, and a check
// is made to be one.
enum EExitStatus
{
    kExitDone = 0,
    kExitNotAsAsked = 1,
    kExitUsage = 2,
    kExitSetFailed = 4,
    kExitServerNotAvailable = 6,
    kExitShowFailed = 7,
    kExitRefusedName = 10,
    kExitQueryFailed = 11,
    kExitOwnPathUnknown = 12,
    kExitInternalError = 13,
    kExitConnectionsFailed = 14,
    kExitAdapterUnknown = 15,
    kExitNotRecorded = 16,
    kExitReconcileFailed = 17,
    kExitRecordDamaged = 18,
    kExitCheckFailed = 19,
    kExitReconcilePending = 20,
    kExitRefusedByPolicy = 21,
    kExitRestoreFailed = 22,
    kExitNotSetTool = 23,
};

struct CExitStatusRow
{
    EExitStatus status;
    const wchar_t* pszReason;  //!< the JSON "reason" of a failure with this status
    const wchar_t* pszMeaning; //!< one line, as the help text and the README give it
};

//! Every status, ascending.
extern const CExitStatusRow kExitStatuses[20];

//! The row of a status (every EExitStatus has one).
const CExitStatusRow& ExitStatusRow(EExitStatus status);
