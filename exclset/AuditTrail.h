#pragma once
// The audit trail: every run that was asked for an off or an on leaves one
// event in the Application log, source "exclfw", whatever became of it. The
// event ids and their insertion strings are in ExclsetEvents.mc.

#include <windows.h>

#include <string>

#include "ExitStatus.h"
#include "Firewall.h"

//! What the trail says about one run.
struct CAuditEntry
{
    bool fFirewallOn = false;
    std::wstring strName;
    CProfileOutcomes outcomes;
    int iExit = ExitStatus::kFailed;
    HRESULT hr = S_OK;
    //! The fence's reason for an off, or what failed.
    std::wstring strDetail;
};

namespace AuditTrail
{
//! The event source's name; its registration (EventMessageFile: this
//! program) is the installer's or the administrator's.
constexpr wchar_t kSource[] = L"exclfw";

//! The event id for the run: off, on, refused by the fence, or failed.
DWORD EventId(const CAuditEntry& entry);

//! Writes the run's event under the account of the process's token. An
//! event that cannot be written costs a trace line and nothing more: the
//! run's exit status stays what the set made it.
void Report(const CAuditEntry& entry);
} // namespace AuditTrail
