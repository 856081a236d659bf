// The audit trail: every run that was asked for an off or an on leaves one
// event, of its kind's id, whose insertion strings say what it did to each
// profile, who ran it, what started it and how it ended. Read from Wine's
// ReportEventW stub (EventCapture.h); the bundle's ExclsetEventLogTest reads
// the real log. The program runs alone: the fence's cases write the machine's
// policy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "EventCapture.h"
#include "ExclsetRun.h"
#include "FaultBuilder.h"
#include "MachinePolicy.h"
#include "Platform.h"

namespace
{
bool EqualNoCase(const std::wstring& strA, const std::wstring& strB)
{
    return ::CompareStringOrdinal(strA.c_str(), -1, strB.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring OwnImagePath()
{
    wchar_t szPath[MAX_PATH * 4] = {};
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, _countof(szPath));
    return std::wstring(szPath, cch < _countof(szPath) ? cch : 0);
}

std::wstring UserName()
{
    wchar_t szUser[256] = {};
    DWORD cch = _countof(szUser);
    return ::GetUserNameW(szUser, &cch) ? szUser : L"?";
}

struct CAuditCase
{
    const char* pszWhat;
    std::vector<std::wstring> publicList;
    std::vector<std::wstring> privateList;
    std::vector<Standin::CFault> faults;
    const wchar_t* pszCommandLine;
    DWORD dwExit;
    DWORD dwEventId;
    const wchar_t* pszRequest;
    const wchar_t* pszDomain;
    const wchar_t* pszPrivate;
    const wchar_t* pszPublic;
    const wchar_t* pszResult;
};

class ExclsetAuditTest : public MachinePolicy::CPolicyTest
{
protected:
    void SetUp() override
    {
        if (!IsWine())
            GTEST_SKIP() << "reads Wine's ReportEventW stub; on Windows ExclsetEventLogTest reads the Application log";
        ASSERT_FALSE(WineStderrPath().empty()) << "run through WithWineStderr.sh, which gives the events a file";
        MachinePolicy::CPolicyTest::SetUp();
    }
};

Standin::CState NothingListed()
{
    Standin::CState state;
    state.lMask = Contract::kPublic | Contract::kPrivate;
    state.ListOf(Contract::kPublic) = Names({});
    state.ListOf(Contract::kPrivate) = Names({});
    return state;
}

TEST_F(ExclsetAuditTest, EachRunLeavesOneEventOfItsKind)
{
    const CAuditCase cases[] = {
        {"off, added in one profile, already so in the other", {}, {L"N"}, {}, L"0", 0, Contract::kEventFirewallOff,
         L"off", L"not current", L"already so", L"added", L"0x00000000"},
        {"on, removed", {L"N"}, {}, {}, L"1", 0, Contract::kEventFirewallOn, L"on", L"not current", L"already so",
         L"removed", L"0x00000000"},
        {"on within public only", {L"N"}, {L"N"}, {}, L"1 4", 0, Contract::kEventFirewallOn, L"on", L"not current",
         L"not asked", L"removed", L"0x00000000"},
        {"a refused write", {}, {}, {Fault(Standin::ECall::Put).Profile(Contract::kPublic).Fails(E_OUTOFMEMORY)},
         L"0", 1, Contract::kEventSetFailed, L"off", L"not current", L"added", L"failed", L"0x8007000e"},
        {"a list that cannot be read", {}, {}, {Fault(Standin::ECall::Get).Profile(Contract::kPrivate).Fails(E_ACCESSDENIED)},
         L"1", 1, Contract::kEventSetFailed, L"on", L"not current", L"failed", L"already so", L"0x80070005"},
    };
    for (const CAuditCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CExclsetRun run;
        Standin::CState state;
        state.lMask = Contract::kPublic | Contract::kPrivate;
        state.ListOf(Contract::kPublic) = Names(c.publicList);
        state.ListOf(Contract::kPrivate) = Names(c.privateList);
        state.faults = c.faults;
        run.SetState(state);

        const CEventRun events = RunShowingEvents(run, "N", c.pszCommandLine);
        EXPECT_EQ(events.dwExit, c.dwExit);
        ASSERT_EQ(events.events.size(), 1u) << events.strOutput;
        const CReportedEvent& event = events.events[0];
        EXPECT_EQ(event.dwEventId, c.dwEventId);
        ASSERT_EQ(event.strings.size(), EventString::kCount) << events.strOutput;
        EXPECT_EQ(event.strings[EventString::kName], L"N");
        EXPECT_EQ(event.strings[EventString::kRequest], c.pszRequest);
        EXPECT_EQ(event.strings[EventString::kDomain], c.pszDomain);
        EXPECT_EQ(event.strings[EventString::kPrivate], c.pszPrivate);
        EXPECT_EQ(event.strings[EventString::kPublic], c.pszPublic);
        const std::wstring& strAccount = event.strings[EventString::kAccount];
        EXPECT_TRUE(strAccount == UserName() ||
                    (strAccount.size() > UserName().size() &&
                     strAccount.compare(strAccount.size() - UserName().size() - 1, std::wstring::npos,
                                        L"\\" + UserName()) == 0))
            << "account " << strAccount;
        EXPECT_TRUE(EqualNoCase(event.strings[EventString::kStartedBy], OwnImagePath()))
            << "started by " << event.strings[EventString::kStartedBy];
        EXPECT_EQ(event.strings[EventString::kExitStatus], std::to_wstring(c.dwExit));
        EXPECT_EQ(event.strings[EventString::kResult], c.pszResult);
        if (c.dwEventId == Contract::kEventFirewallOff)
        {
            EXPECT_EQ(event.strings[EventString::kDetail], L"no policy limits the adapters");
        }
    }
}

// A command line of neither form asks for nothing: no event.
TEST_F(ExclsetAuditTest, ACommandLineThatAsksNothingLeavesNoEvent)
{
    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    run.SetState(state);
    const CEventRun events = RunShowingEvents(run, "N", L"0 9");
    EXPECT_EQ(events.dwExit, 1u);
    EXPECT_TRUE(events.events.empty()) << events.strOutput;
}
// A refused off, and an allowed one under the policy: the fence's reason is
// the detail. Under Wine an adapter's description and its connection name are
// both the interface's name.
TEST_F(ExclsetAuditTest, TheFencesReasonIsInTheEvent)
{
    const struct
    {
        const char* pszWhat;
        std::vector<std::wstring> patterns;
        DWORD dwExit;
        DWORD dwEventId;
        const wchar_t* pszPublic;
        const wchar_t* pszResult;
        const wchar_t* pszDetail;
    } cases[] = {
        {"refused", {L"eth*"}, Contract::kExitRefusedByFence, Contract::kEventRefusedByFence, L"not touched",
         L"0x800704ec",
         L"the adapter \"lo\" of that connection name matches no pattern of the policy AllowedAdapters"},
        {"allowed", {L"eth*", L"L*"}, 0, Contract::kEventFirewallOff, L"added", L"0x00000000",
         L"the adapter \"lo\" matches the allowed pattern \"L*\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        MachinePolicy::WriteList(c.patterns);
        CExclsetRun run;
        run.SetState(NothingListed());
        const CEventRun events = RunShowingEvents(run, "lo", L"0");
        EXPECT_EQ(events.dwExit, c.dwExit);
        ASSERT_EQ(events.events.size(), 1u) << events.strOutput;
        const CReportedEvent& event = events.events[0];
        EXPECT_EQ(event.dwEventId, c.dwEventId);
        ASSERT_EQ(event.strings.size(), EventString::kCount) << events.strOutput;
        EXPECT_EQ(event.strings[EventString::kName], L"lo");
        EXPECT_EQ(event.strings[EventString::kRequest], L"off");
        EXPECT_EQ(event.strings[EventString::kPublic], c.pszPublic);
        EXPECT_EQ(event.strings[EventString::kExitStatus], std::to_wstring(c.dwExit));
        EXPECT_EQ(event.strings[EventString::kResult], c.pszResult);
        EXPECT_EQ(event.strings[EventString::kDetail], c.pszDetail);
    }
}
} // namespace
