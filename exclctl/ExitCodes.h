#pragma once
// exclctl's exit statuses, as the README documents them.

enum EExitCode
{
    kExitDone = 0,
    kExitUsage = 2,             // unknown command, missing or extra arguments
    kExitRefusedName = 3,       // a name that cannot be set or queried; nothing was done
    kExitSetFailed = 4,         // exclset could not be run, failed or did not finish
    kExitQueryFailed = 5,       // the exchange failed, or the server could not read a list
    kExitServerNotAvailable = 6,// no query server could be reached (none, busy, could not start)
    kExitShowFailed = 7,        // the firewall policy object could not be read
};
