// The query server as a process: how a run ends, one client and one instance
// at a time, the pipe it creates, and the COM apartment its worker calls from.

#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>
#include <vector>

#include "ProbeClient.h"
#include "ProbeModel.h"
#include "PipeSecurity.h"
#include "ProbeRun.h"
#include "ServerParameters.h"

namespace
{
const std::string kRequest = Bytes(Request(L"Office LAN"));

Standin::CState OfficeListed()
{
    Standin::CState state;
    state.lMask = 4;
    state.ListOf(4) = Names({L"Office LAN"});
    return state;
}

// After the run: status 0, the name gone, the firewall object released last.
void ExpectCleanEnd(CProbeRun& run)
{
    EXPECT_EQ(run.WaitExit(), 0u);
    EXPECT_FALSE(QueryPipeExists());
    const std::vector<std::wstring> log = run.Log();
    EXPECT_EQ(CountLines(log, L"create "), 1u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), L"release apt=MAINSTA");
}

struct CEndCase
{
    const char* pszName;
    size_t cRequestsBefore;
    //! What the client does last; nullptr: it closes its end.
    const char* pszLastMessage;
    size_t cbLastMessage;
};

const CEndCase kEndCases[] = {
    {"ClientClosesAfterRequests", 2, nullptr, 0},
    {"ClientClosesWithoutARequest", 0, nullptr, 0},
    {"ZeroByteMessage", 1, "", 0},
    {"MessageOneByteTooLong", 1, "x", sizeof(FirewallPipeMessage) + 1},
    {"MessageAsLongAsThePipeBuffer", 0, "x", 2000},
};

void PrintTo(const CEndCase& endCase, std::ostream* pos)
{
    *pos << endCase.pszName;
}

class ProbeEnd : public ::testing::TestWithParam<CEndCase>
{
};

TEST_P(ProbeEnd, RunEndsWhenTheClientLeavesOrSendsNoRequest)
{
    const CEndCase& endCase = GetParam();
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));
    for (size_t i = 0; i < endCase.cRequestsBefore; ++i)
        EXPECT_EQ(client.Ask(kRequest).size(), sizeof(FirewallPipeMessage));

    if (endCase.pszLastMessage)
    {
        ASSERT_TRUE(client.Send(std::string(endCase.cbLastMessage, endCase.pszLastMessage[0])));
        std::string strReply;
        const DWORD dwResult = client.Receive(&strReply);
        EXPECT_NE(dwResult, static_cast<DWORD>(ERROR_SUCCESS)) << "a reply of " << strReply.size() << " bytes";
        EXPECT_NE(dwResult, static_cast<DWORD>(WAIT_TIMEOUT));
    }
    else
    {
        client.Close();
    }
    ExpectCleanEnd(run);
}

INSTANTIATE_TEST_SUITE_P(exclprobe, ProbeEnd, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<CEndCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST(exclprobe, SecondClientFindsThePipeBusyAndNoRunAfterTheFirst)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CProbeClient first;
    ASSERT_EQ(first.Open(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(first.Ask(kRequest).size(), sizeof(FirewallPipeMessage));

    CProbeClient second;
    EXPECT_EQ(second.Open(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    EXPECT_FALSE(::WaitNamedPipeW(QueryPipe::kName, 200));
    EXPECT_EQ(first.Ask(kRequest).size(), sizeof(FirewallPipeMessage));

    first.Close();
    ExpectCleanEnd(run);
    EXPECT_EQ(second.Open(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(exclprobe, SecondInstanceEndsAtOnceWhileTheFirstServes)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    EXPECT_EQ(run.RunAnother(), 0u);
    FirewallPipeMessage reply;
    ASSERT_TRUE(ParseReply(client.Ask(kRequest), &reply));
    EXPECT_EQ(reply.bFirewallOn, 0);

    client.Close();
    ExpectCleanEnd(run); // one firewall object: the second copy made none
}

struct CHeldMutexCase
{
    const char* pszName;
    bool fForeign; //!< a DACL that lets nobody open it, as another account's would
};

const CHeldMutexCase kHeldMutexCases[] = {
    {"HeldByThisAccount", false},
    {"HeldByAnotherAccount", true},
};

void PrintTo(const CHeldMutexCase& mutexCase, std::ostream* pos)
{
    *pos << mutexCase.pszName;
}

class ProbeGuard : public ::testing::TestWithParam<CHeldMutexCase>
{
};

TEST_P(ProbeGuard, HeldMutexEndsTheRunAtOnceWithoutTouchingTheFirewall)
{
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    alignas(DWORD) BYTE abEmptyAcl[sizeof(ACL)];
    ASSERT_TRUE(::InitializeAcl(reinterpret_cast<PACL>(abEmptyAcl), sizeof(abEmptyAcl), ACL_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(abEmptyAcl), FALSE));
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, FALSE};
    CUniqueHandle hMutex(
        ::CreateMutexW(GetParam().fForeign ? &sa : nullptr, TRUE, kSingleInstanceMutexName));
    ASSERT_TRUE(hMutex);

    CProbeRun run;
    EXPECT_EQ(run.RunAnother(), 0u);
    EXPECT_FALSE(QueryPipeExists());
    EXPECT_TRUE(run.Log().empty());
}

INSTANTIATE_TEST_SUITE_P(exclprobe, ProbeGuard, ::testing::ValuesIn(kHeldMutexCases),
                         [](const ::testing::TestParamInfo<CHeldMutexCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST(exclprobe, PipeNameHeldByAnotherProgramEndsTheRunWithFailure)
{
    // One instance allowed, and taken: the platform refuses ours.
    CUniqueFileHandle hSquatter(::CreateNamedPipeW(QueryPipe::kName, PIPE_ACCESS_DUPLEX,
                                                   PIPE_TYPE_MESSAGE, 1, 512, 512, 0, nullptr));
    ASSERT_TRUE(hSquatter);

    CProbeRun run;
    EXPECT_EQ(run.RunAnother(), 1u);
    // The firewall object was made before the pipe, and released again.
    EXPECT_EQ(run.Log(), (std::vector<std::wstring>{L"create apt=MAINSTA hr=0x00000000",
                                                     L"release apt=MAINSTA"}));
}

struct CAceExpectation
{
    WELL_KNOWN_SID_TYPE sidType;
    DWORD dwAccess;
};

TEST(exclprobe, PipeGrantsClientsReadWriteAndFullControlOnlyToSystemAndAdministrators)
{
    CProbeRun run;
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR psd = nullptr;
    ASSERT_EQ(::GetSecurityInfo(client.Handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &pDacl, nullptr, &psd),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(pDacl, nullptr);

    const CAceExpectation expected[] = {
        {WinAuthenticatedUserSid, FILE_GENERIC_READ | FILE_WRITE_DATA},
        {WinLocalSystemSid, FILE_ALL_ACCESS},
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
    };
    ASSERT_EQ(pDacl->AceCount, 3u);
    for (DWORD i = 0; i < pDacl->AceCount; ++i)
    {
        SCOPED_TRACE("ACE " + std::to_string(i));
        ACE_HEADER* pHeader = nullptr;
        ASSERT_TRUE(::GetAce(pDacl, i, reinterpret_cast<void**>(&pHeader)));
        ASSERT_EQ(pHeader->AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(pHeader->AceFlags, 0);
        auto* pAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pHeader);
        BYTE abSid[SECURITY_MAX_SID_SIZE];
        DWORD cbSid = sizeof(abSid);
        ASSERT_TRUE(::CreateWellKnownSid(expected[i].sidType, nullptr, abSid, &cbSid));
        EXPECT_TRUE(::EqualSid(&pAce->SidStart, abSid));
        EXPECT_EQ(pAce->Mask, expected[i].dwAccess);
    }
    EXPECT_EQ(CPipeSecurity::kClientAccess, 0x0012008Bu);
    ::LocalFree(psd);

    DWORD dwFlags = 0, cbOut = 0, cbIn = 0, cMaxInstances = 0;
    ASSERT_TRUE(::GetNamedPipeInfo(client.Handle(), &dwFlags, &cbOut, &cbIn, &cMaxInstances));
    EXPECT_EQ(dwFlags, static_cast<DWORD>(PIPE_CLIENT_END | PIPE_TYPE_MESSAGE));
    EXPECT_EQ(cbOut, QueryPipe::kOutBufferBytes);
    EXPECT_EQ(cbIn, QueryPipe::kInBufferBytes);
    // Unlimited: Windows reports PIPE_UNLIMITED_INSTANCES, Wine ~0.
    EXPECT_TRUE(cMaxInstances == PIPE_UNLIMITED_INSTANCES || cMaxInstances == ~0u) << cMaxInstances;

    client.Close();
    EXPECT_EQ(run.WaitExit(), 0u);
}

TEST(exclprobe, WorkerCallsTheMainThreadsObjectFromTheMultithreadedApartment)
{
    CProbeRun run;
    Standin::CState state;
    state.lMask = 4 | 2 | 1;
    run.SetState(state);
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(client.Ask(kRequest).size(), sizeof(FirewallPipeMessage));
    client.Close();
    ASSERT_EQ(run.WaitExit(), 0u);

    EXPECT_EQ(run.Log(), (std::vector<std::wstring>{
                             L"create apt=MAINSTA hr=0x00000000",
                             L"mask apt=MTA hr=0x00000000 value=7",
                             L"get profile=4 apt=MTA hr=0x00000000 list=empty",
                             L"get profile=2 apt=MTA hr=0x00000000 list=empty",
                             L"get profile=1 apt=MTA hr=0x00000000 list=empty",
                             L"release apt=MAINSTA",
                         }));
}

TEST(exclprobe, NextRequestIsReadOnlyOnceTheReplyHasBeenRead)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CProbeClient client;
    ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    // Two requests in a row; the worker must wait in the flush of the first
    // reply and leave the second unread until the client takes that reply.
    ASSERT_TRUE(client.Send(kRequest));
    ASSERT_TRUE(client.Send(Bytes(Request(L"Home"))));
    // First the worker must have handled the first request (on a loaded
    // machine that can take seconds); then it is given time in which it would
    // read the second one if it did not wait for the reply to be taken.
    const ULONGLONG ullDeadline = ::GetTickCount64() + 60000;
    while (CountLines(run.Log(), L"mask ") == 0 && ::GetTickCount64() < ullDeadline)
        ::Sleep(20);
    ::Sleep(500);
    EXPECT_EQ(CountLines(run.Log(), L"mask "), 1u);

    FirewallPipeMessage reply;
    std::string strReply;
    ASSERT_EQ(client.Receive(&strReply), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(ParseReply(strReply, &reply));
    EXPECT_EQ(reply.bFirewallOn, 0);
    ASSERT_EQ(client.Receive(&strReply), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(ParseReply(strReply, &reply));
    EXPECT_EQ(reply.bFirewallOn, 1);
    EXPECT_EQ(CountLines(run.Log(), L"mask "), 2u);

    client.Close();
    ExpectCleanEnd(run);
}
} // namespace
