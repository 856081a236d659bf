// Whom a query session believes: only the configured exclprobe, whoever
// started it; and what the session lets the server do with its identity.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Contract.h"
#include "exclhost.h"
#include "FakeQueryServer.h"
#include "HostFolder.h"
#include "HostTestPaths.h"
#include "ProbeRun.h"
#include "ProgramPath.h"
#include "QuerySession.h"
#include "TestPaths.h"

using namespace ExclHostImpl; // the library's internals, under test

namespace
{
enum class EHolder
{
    ThisTest,       // an in-process fake server: a program that is not exclprobe
    BuiltExclprobe, // the genuine exclprobe of the build tree, started by the test
};

enum class ETrusted
{
    HostCopy,     // the host's own copy of exclprobe, in another folder
    BuiltUpper,   // the build tree's exclprobe, spelled in upper case
    None,         // no path at all
};

struct CTrustCase
{
    const char* pszWhat;
    EHolder holder;
    ETrusted trusted;
    HRESULT hrExpected;
};

std::wstring TrustedPath(const CHostFolder& host, ETrusted trusted)
{
    if (trusted == ETrusted::HostCopy)
        return host.Exclprobe();
    std::wstring str = kExclprobePath;
    for (wchar_t& ch : str)
        ch = static_cast<wchar_t>(::towupper(ch));
    return str;
}

bool IsWine()
{
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version");
}
} // namespace

// A pipe held by another program, or by a genuine exclprobe that is not the
// configured one, is refused with the holder named; the configured exclprobe
// is believed although the test, not the session, started it.
TEST(ExclhostServerTrustTest, OnlyTheConfiguredExclprobeIsBelieved)
{
    const CTrustCase kCases[] = {
        {"another program", EHolder::ThisTest, ETrusted::HostCopy, EXCLHOST_E_SERVER_NOT_TRUSTED},
        {"exclprobe of another folder", EHolder::BuiltExclprobe, ETrusted::HostCopy, EXCLHOST_E_SERVER_NOT_TRUSTED},
        {"no path to compare with", EHolder::BuiltExclprobe, ETrusted::None, EXCLHOST_E_SERVER_NOT_TRUSTED},
        {"the configured exclprobe", EHolder::BuiltExclprobe, ETrusted::BuiltUpper, S_OK},
    };
    CHostFolder host;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::unique_ptr<CFakeServer> fake;
        std::unique_ptr<CProbeRun> probe;
        DWORD dwHolderId = ::GetCurrentProcessId();
        std::wstring strHolderImage = OwnImage();
        if (c.holder == EHolder::ThisTest)
        {
            fake = std::make_unique<CFakeServer>(EFakeReply::AnswersOn);
        }
        else
        {
            probe = std::make_unique<CProbeRun>(EStandinMode::Memory);
            Standin::CState state;
            state.lMask = Contract::kPublic;
            state.ListOf(Contract::kPublic) = Standin::Names({L"Office LAN"});
            probe->SetState(state);
            ASSERT_TRUE(probe->Start());
            dwHolderId = probe->Child().Id();
            strHolderImage = kExclprobePath;
        }
        const std::wstring strTrusted = TrustedPath(host, c.trusted);
        CQuerySession session(CSessionParameters{});
        DWORD dwWin32Error = ~0u;
        ASSERT_EQ(session.Open(c.trusted == ETrusted::None ? nullptr : strTrusted.c_str(), &dwWin32Error),
                  c.hrExpected);
        EXPECT_EQ(dwWin32Error, 0u);
        if (FAILED(c.hrExpected))
        {
            EXPECT_EQ(session.RefusedServer().dwProcessId, dwHolderId);
            EXPECT_EQ(ProgramPath::Canonical(session.RefusedServer().strImage),
                      ProgramPath::Canonical(strHolderImage));
        }
        else
        {
            HRESULT hrResult = E_FAIL;
            BOOL fOn = TRUE;
            EXPECT_EQ(session.Query(L"Office LAN", &hrResult, &fOn), S_OK);
            EXPECT_EQ(hrResult, S_OK);
            EXPECT_FALSE(fOn);
            EXPECT_EQ(session.RefusedServer().dwProcessId, 0u);
        }
        session.Close();
        if (probe)
        {
            // Refused or served, the connection closed ends its run as a client's does.
            EXPECT_EQ(probe->WaitExit(), 0u);
        }
    }
}

// exclctl, as an operator runs it, against a pipe another program holds and
// answers "on" for every name: "query server not available", with the reason
// in text and JSON, and no answer of the impostor's.
TEST(ExclhostServerTrustTest, ExclctlRefusesAForeignServer)
{
    CHostFolder host;
    host.SetLists({}, {}, {});
    for (const wchar_t* pszArgs : {L"query N", L"--json query N"})
    {
        SCOPED_TRACE(Utf8(pszArgs));
        // A refused client leaves the fake's one instance used up: one per run.
        const CFakeServer fake(EFakeReply::AnswersOn);
        const CCaptured run = RunCaptured(host.Exclctl(), pszArgs);
        EXPECT_EQ(run.dwExit, 6u) << run.strOut << run.strErr;
        EXPECT_NE((run.strOut + run.strErr).find("0xA0040211"), std::string::npos) << run.strOut << run.strErr;
        EXPECT_EQ(run.strOut.find("firewall on"), std::string::npos) << run.strOut;
        EXPECT_EQ(run.strOut.find("\"firewallOn\":true"), std::string::npos) << run.strOut;
    }
}

// A pipe a host cannot open (here one that only receives: no read access for
// a client) is a server it cannot use, with the platform's reason kept.
TEST(ExclhostServerTrustTest, APipeThatCannotBeOpenedIsNoServer)
{
    CHostFolder host;
    {
        const CFakeServer fake(EFakeReply::None, PIPE_ACCESS_INBOUND);
        CQuerySession session(CSessionParameters{});
        DWORD dwWin32Error = 0;
        const HRESULT hr = session.Open(OwnImage().c_str(), &dwWin32Error);
        if (hr == S_OK)
            GTEST_SKIP() << "this platform lets a client read a pipe that only receives";
        EXPECT_EQ(hr, EXCLHOST_E_SERVER_NOT_AVAILABLE);
        EXPECT_EQ(dwWin32Error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    const CFakeServer fake(EFakeReply::None, PIPE_ACCESS_INBOUND);
    const CCaptured run = RunCaptured(host.Exclctl(), L"query N");
    EXPECT_EQ(run.dwExit, 6u) << run.strErr;
}

// The session lets the server identify the host but never act as it.
TEST(ExclhostServerTrustTest, TheServerMayOnlyIdentifyTheHost)
{
    CFakeServer fake(EFakeReply::Impersonate);
    CQuerySession session(CSessionParameters{});
    DWORD dwWin32Error = 0;
    ASSERT_EQ(session.Open(OwnImage().c_str(), &dwWin32Error), S_OK);
    HRESULT hrResult = E_FAIL;
    BOOL fOn = FALSE;
    ASSERT_EQ(session.Query(L"Office LAN", &hrResult, &fOn), S_OK);
    session.Close();
    const DWORD dwError = fake.ImpersonationError();
    const SECURITY_IMPERSONATION_LEVEL level = fake.ImpersonationLevel();
    ASSERT_EQ(dwError, static_cast<DWORD>(ERROR_SUCCESS));
    if (IsWine())
        GTEST_SKIP() << "Wine gives a pipe server's impersonation SecurityImpersonation whatever level the "
                        "client asked for (seen: also for SECURITY_ANONYMOUS); here level "
                     << level;
    EXPECT_EQ(level, SecurityIdentification);
}
