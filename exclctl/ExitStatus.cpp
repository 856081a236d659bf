#include "ExitStatus.h"

const CExitStatusRow kExitStatuses[20] = {
    {kExitDone, L"done", L"done"},
    {kExitNotAsAsked, L"notAsAsked",
     L"check only: the connection's firewall is not as asked in some current profile (a detection rule's "
     L"\"not compliant\"); no other command gives 1"},
    {kExitUsage, L"usage",
     L"usage error: unknown command or option, misplaced option, wrong number of names, an adapter GUID not "
     L"of its form; nothing ran"},
    {kExitSetFailed, L"setFailed",
     L"set failed: exclset could not start, exited 1, did not finish, or left the name file, or another set held "
     L"the lock, or the record's folder cannot be reached or is not protected; a what-if could not read the "
     L"policy or a current profile's list"},
    {kExitServerNotAvailable, L"serverNotAvailable",
     L"query server not available: none came up, the pipe stayed busy or could not be opened, exclprobe could not "
     L"start or serve, the pipe is held by a program that is not the configured exclprobe, or the program given is "
     L"not exclprobe (nothing was started)"},
    {kExitShowFailed, L"showFailed", L"show: the firewall policy object or a list could not be read"},
    {kExitRefusedName, L"refusedName", L"refused name: nothing was written or sent"},
    {kExitQueryFailed, L"queryFailed",
     L"query failed: the exchange broke off, or a list could not be read for a name (its answer is unknown)"},
    {kExitOwnPathUnknown, L"ownPathUnknown",
     L"own path unknown: exclctl's own path could not be read, so exclset and exclprobe cannot be found beside it; "
     L"--exclset and --exclprobe name them"},
    {kExitInternalError, L"internalError", L"internal error: an unexpected failure inside exclctl"},
    {kExitConnectionsFailed, L"connectionsFailed",
     L"connections: the machine's connections, the firewall policy or a list could not be read, or the query "
     L"server could not answer for a connection"},
    {kExitAdapterUnknown, L"adapterUnknown",
     L"adapter unknown: no adapter of this machine has that GUID; nothing was written"},
    {kExitNotRecorded, L"notRecorded",
     L"not recorded: the set was made, but the record of it could not be written, so reconcile will not know it"},
    {kExitReconcileFailed, L"reconcileFailed",
     L"reconcile failed: the record's lock, the connections or a step's set failed, or the record could not be saved"},
    {kExitRecordDamaged, L"recordDamaged",
     L"record damaged: the record of what was set is damaged or of an unknown format; nothing was changed"},
    {kExitCheckFailed, L"checkFailed",
     L"check: no profile is current, or the firewall policy, a current profile's list or the modify state could "
     L"not be read, or the local lists do not decide (Group Policy overrides them, inbound is blocked); whether it "
     L"is as asked is unknown"},
    {kExitReconcilePending, L"reconcilePending",
     L"reconcile or restore pending: every step was made in the current profiles, but a profile that is not current "
     L"still holds a recorded name that is to go; the record keeps it, and a run when that profile is current "
     L"finishes it"},
    {kExitRefusedByPolicy, L"refusedByPolicy",
     L"refused by the administrators' fence: the policy AllowedAdapters does not allow an off for the connection "
     L"(no adapter of that name matches it, or it cannot be read); nothing was written or started"},
    {kExitRestoreFailed, L"restoreFailed",
     L"restore failed: the record's lock or a step's set failed (that record is kept), the record could not be "
     L"saved, or the record's folder could not be removed"},
    {kExitNotSetTool, L"notSetTool",
     L"not the set tool: the program given as exclset does not carry exclset's version resource; nothing was "
     L"written or started"},
};

const CExitStatusRow& ExitStatusRow(EExitStatus status)
{
    for (const auto& row : kExitStatuses)
    {
        if (row.status == status)
            return row;
    }
    return kExitStatuses[ARRAYSIZE(kExitStatuses) - 1]; // unreachable: every status is in the table
}
