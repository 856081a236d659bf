#include "AuditTrail.h"

#include <stdio.h>

#include "Dbs.h"
#include "ExclsetEvents.h"
#include "ExitStatus.h"
#include "LastErrorResult.h"
#include "RunOrigin.h"

namespace
{
//! The owner of a registered event source.
class CUniqueEventSource
{
public:
    explicit CUniqueEventSource(HANDLE h) : m_h(h) {}
    ~CUniqueEventSource()
    {
        if (m_h)
            ::DeregisterEventSource(m_h); // nothing to do about a failed close
    }
    CUniqueEventSource(const CUniqueEventSource&) = delete;
    CUniqueEventSource& operator=(const CUniqueEventSource&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

LPCWSTR OutcomeText(EProfileOutcome outcome)
{
    switch (outcome)
    {
    case EProfileOutcome::NotTouched:
        return L"not touched";
    case EProfileOutcome::NotCurrent:
        return L"not current";
    case EProfileOutcome::NotAsked:
        return L"not asked";
    case EProfileOutcome::Added:
        return L"added";
    case EProfileOutcome::Removed:
        return L"removed";
    case EProfileOutcome::AlreadySo:
        return L"already so";
    case EProfileOutcome::Failed:
        return L"failed";
    }
    return L"not touched";
}

WORD EventType(DWORD dwEventId)
{
    switch (dwEventId)
    {
    case EXCLFW_EVENT_REFUSED_BY_FENCE:
        return EVENTLOG_WARNING_TYPE;
    case EXCLFW_EVENT_SET_FAILED:
        return EVENTLOG_ERROR_TYPE;
    default:
        return EVENTLOG_INFORMATION_TYPE;
    }
}
} // namespace

namespace AuditTrail
{
DWORD EventId(const CAuditEntry& entry)
{
    if (entry.iExit == ExitStatus::kRefusedByFence)
        return EXCLFW_EVENT_REFUSED_BY_FENCE;
    if (entry.iExit != ExitStatus::kDone)
        return EXCLFW_EVENT_SET_FAILED;
    return entry.fFirewallOn ? EXCLFW_EVENT_FIREWALL_ON : EXCLFW_EVENT_FIREWALL_OFF;
}

void Report(const CAuditEntry& entry)
{
    const CRunAccount account;
    const std::wstring strParent = ParentImagePath();
    wchar_t szExit[16] = {};
    wchar_t szResult[16] = {};
    _snwprintf(szExit, _countof(szExit) - 1, L"%d", entry.iExit);
    _snwprintf(szResult, _countof(szResult) - 1, L"0x%08lx", static_cast<unsigned long>(entry.hr));

    // The layout of every event: the message file's header says what each is.
    LPCWSTR apszStrings[] = {
        entry.strName.c_str(),
        entry.fFirewallOn ? L"on" : L"off",
        OutcomeText(entry.outcomes.aOutcome[ProfileIndex(NET_FW_PROFILE2_DOMAIN)]),
        OutcomeText(entry.outcomes.aOutcome[ProfileIndex(NET_FW_PROFILE2_PRIVATE)]),
        OutcomeText(entry.outcomes.aOutcome[ProfileIndex(NET_FW_PROFILE2_PUBLIC)]),
        account.Name().c_str(),
        strParent.c_str(),
        szExit,
        szResult,
        entry.strDetail.c_str(),
    };
    static_assert(_countof(apszStrings) == 10, "the message file reads ten insertion strings");

    CUniqueEventSource source(::RegisterEventSourceW(nullptr, kSource));
    if (!source.Get())
    {
        g_Dbs.Trace(L"exclset: the event source exclfw could not be opened, no event written, error=%0x",
                    LastErrorResult());
        return;
    }
    const DWORD dwEventId = EventId(entry);
    if (!::ReportEventW(source.Get(), EventType(dwEventId), 0, dwEventId, account.Sid(),
                        static_cast<WORD>(_countof(apszStrings)), 0, apszStrings, nullptr))
        g_Dbs.Trace(L"exclset: event %u was not written to the Application log, error=%0x", dwEventId,
                    LastErrorResult());
}
} // namespace AuditTrail
