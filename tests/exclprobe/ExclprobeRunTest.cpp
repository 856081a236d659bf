// The query server as a process: how a run ends, one client and one instance
// at a time, and the pipe it creates. (The apartments the policy object is
// called from are ExclprobeApartmentTest's.)

#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "HostSession.h"
#include "PipeSecurity.h"
#include "ProbeModel.h"
#include "ProbeRun.h"
#include "RawQueryPipe.h"
#include "ServerParameters.h"
#include "StandinEnvironment.h"

namespace
{
const std::string kRequest = Bytes(Request(L"Office LAN"));

Standin::CState OfficeListed()
{
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.ListOf(Contract::kPublic) = Names({L"Office LAN"});
    return state;
}

// After the run: status 0, the name gone, the firewall object released last.
void ExpectCleanEnd(CProbeRun& run)
{
    EXPECT_EQ(run.WaitExit(), 0u);
    EXPECT_FALSE(PipeExists());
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

class ExclprobeRunEndTest : public ::testing::TestWithParam<CEndCase>
{
};

TEST_P(ExclprobeRunEndTest, RunEndsWhenTheClientLeavesOrSendsNoRequest)
{
    const CEndCase& endCase = GetParam();
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    if (!endCase.pszLastMessage)
    {
        // As the host ends a session: its queries, then the pipe closed.
        CHostSession session;
        ASSERT_TRUE(OpenOnStartedServer(&session, run.Child().Handle(), kStartTimeoutMs));
        for (size_t i = 0; i < endCase.cRequestsBefore; ++i)
            EXPECT_FALSE(session.IsOn(L"Office LAN"));
        EXPECT_EQ(session.Close(), S_OK);
    }
    else
    {
        // Raw: a zero-byte or oversize message, which no host sends.
        CRawQueryPipe client;
        ASSERT_EQ(client.Open(), static_cast<DWORD>(ERROR_SUCCESS));
        for (size_t i = 0; i < endCase.cRequestsBefore; ++i)
            EXPECT_EQ(client.Ask(kRequest).size(), sizeof(FirewallPipeMessage));
        ASSERT_TRUE(client.Send(std::string(endCase.cbLastMessage, endCase.pszLastMessage[0])));
        std::string strReply;
        const DWORD dwResult = client.Receive(&strReply);
        EXPECT_NE(dwResult, static_cast<DWORD>(ERROR_SUCCESS)) << "a reply of " << strReply.size() << " bytes";
        EXPECT_NE(dwResult, static_cast<DWORD>(WAIT_TIMEOUT));
    }
    ExpectCleanEnd(run);
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeRunEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<CEndCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST(ExclprobeRunTest, SecondClientFindsThePipeBusyAndNoRunAfterTheFirst)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CHostSession first;
    ASSERT_TRUE(OpenOnStartedServer(&first, run.Child().Handle(), kStartTimeoutMs));
    EXPECT_FALSE(first.IsOn(L"Office LAN"));

    CHostSession second;
    EXPECT_EQ(second.Open(nullptr, 200, 200), EXCLHOST_E_PIPE_BUSY);
    EXPECT_FALSE(::WaitNamedPipeW(QueryPipe::kName, 200));
    EXPECT_FALSE(first.IsOn(L"Office LAN"));

    EXPECT_EQ(first.Close(), S_OK);
    ExpectCleanEnd(run);
    EXPECT_EQ(second.Open(nullptr, 200, 200), EXCLHOST_E_SERVER_NOT_AVAILABLE);
}

TEST(ExclprobeRunTest, SecondInstanceEndsAtOnceWhileTheFirstServes)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CHostSession session;
    ASSERT_TRUE(OpenOnStartedServer(&session, run.Child().Handle(), kStartTimeoutMs));

    EXPECT_EQ(run.RunAnother(), 0u);
    EXPECT_FALSE(session.IsOn(L"Office LAN"));

    EXPECT_EQ(session.Close(), S_OK);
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

class ExclprobeRunGuardTest : public ::testing::TestWithParam<CHeldMutexCase>
{
};

TEST_P(ExclprobeRunGuardTest, HeldMutexEndsTheRunAtOnceWithoutTouchingTheFirewall)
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
    EXPECT_FALSE(PipeExists());
    EXPECT_TRUE(run.Log().empty());
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeRunGuardTest, ::testing::ValuesIn(kHeldMutexCases),
                         [](const ::testing::TestParamInfo<CHeldMutexCase>& info) {
                             return std::string(info.param.pszName);
                         });

// Whether creating an instance with FILE_FLAG_FIRST_PIPE_INSTANCE fails where
// another instance of the name exists, on a name of the test's own.
bool PlatformEnforcesFirstPipeInstance()
{
    const std::wstring strName =
        L"\\\\.\\pipe\\exclprobe-first-instance-" + std::to_wstring(::GetCurrentProcessId());
    CUniqueFileHandle hExisting(::CreateNamedPipeW(strName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE,
                                                   PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr));
    EXPECT_TRUE(hExisting) << ::GetLastError();
    CUniqueFileHandle hFirst(::CreateNamedPipeW(strName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                                PIPE_TYPE_MESSAGE, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr));
    return !hFirst;
}

struct CSquatterCase
{
    const char* pszName;
    DWORD cMaxInstances;
    //! Only the first-instance flag refuses ours: unseen where it is not enforced.
    bool fNeedsFirstInstanceFlag;
};

const CSquatterCase kSquatterCases[] = {
    // Refused whatever our open mode: the one instance is taken.
    {"OneInstance", 1, false},
    // Room for ours: only the flag keeps us from queueing behind the squatter.
    {"UnlimitedInstances", PIPE_UNLIMITED_INSTANCES, true},
};

void PrintTo(const CSquatterCase& squatterCase, std::ostream* pos)
{
    *pos << squatterCase.pszName;
}

class ExclprobeRunSquatterTest : public ::testing::TestWithParam<CSquatterCase>
{
};

TEST_P(ExclprobeRunSquatterTest, PipeNameHeldByAnotherProgramEndsTheRunWithFailure)
{
    const CSquatterCase& squatterCase = GetParam();
    if (squatterCase.fNeedsFirstInstanceFlag && !PlatformEnforcesFirstPipeInstance())
        GTEST_SKIP() << "FILE_FLAG_FIRST_PIPE_INSTANCE is not enforced here (Wine): a second instance "
                        "is created with it, so a squatter with room for more cannot be seen";
    CUniqueFileHandle hSquatter(::CreateNamedPipeW(QueryPipe::kName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE,
                                                   squatterCase.cMaxInstances, 512, 512, 0, nullptr));
    ASSERT_TRUE(hSquatter);

    CProbeRun run;
    EXPECT_EQ(run.RunAnother(), 1u);
    // The firewall object was made before the pipe, and released again.
    EXPECT_EQ(run.Log(), (std::vector<std::wstring>{L"create apt=MAINSTA hr=0x00000000",
                                                     L"release apt=MAINSTA"}));
}

INSTANTIATE_TEST_SUITE_P(Exclprobe, ExclprobeRunSquatterTest, ::testing::ValuesIn(kSquatterCases),
                         [](const ::testing::TestParamInfo<CSquatterCase>& info) {
                             return std::string(info.param.pszName);
                         });

struct CAceExpectation
{
    WELL_KNOWN_SID_TYPE sidType;
    DWORD dwAccess;
};

TEST(ExclprobeRunTest, PipeGrantsClientsReadWriteAndFullControlOnlyToSystemAndAdministrators)
{
    CProbeRun run;
    ASSERT_TRUE(run.Start());
    // Raw: the DACL and the pipe's parameters are read from the handle a host
    // holds, which the host library does not hand out.
    CRawQueryPipe client;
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

// The worker's apartment cannot get at the object: every request is still
// answered, and the answer says that it is no answer. No policy call is made
// from anywhere, and the run ends as usual.
TEST(ExclprobeRunTest, ObjectThatCannotReachTheWorkerGivesEveryRequestTheMarshalingFailure)
{
    CScopedEnvironment unmarshalable(Standin::kUnmarshalableVariable, L"1");
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    CHostSession session;
    ASSERT_TRUE(OpenOnStartedServer(&session, run.Child().Handle(), kStartTimeoutMs));
    for (int i = 0; i < 2; ++i)
    {
        HRESULT hrResult = S_OK;
        BOOL fOn = FALSE;
        ASSERT_EQ(session.Query(L"Office LAN", &hrResult, &fOn), S_OK);
        EXPECT_EQ(hrResult, CO_E_NOT_SUPPORTED);
        EXPECT_TRUE(fOn);
    }
    EXPECT_EQ(session.Close(), S_OK);
    EXPECT_EQ(run.WaitExit(), 0u);
    EXPECT_EQ(run.Log(), (std::vector<std::wstring>{L"create apt=MAINSTA hr=0x00000000",
                                                     L"release apt=MAINSTA"}));
}

TEST(ExclprobeRunTest, NextRequestIsReadOnlyOnceTheReplyHasBeenRead)
{
    CProbeRun run;
    run.SetState(OfficeListed());
    ASSERT_TRUE(run.Start());
    // Raw: a second request before the first reply is read, which a host never sends.
    CRawQueryPipe client;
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
