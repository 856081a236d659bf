// The administrators' fence as the library meets it: asked before exclset
// starts for an off, so that a refused off writes nothing, starts nothing and
// records nothing, and the reason reaches the host; read whole by
// ExclHostReadFence, as exclctl shows it.
//
// These tests write the machine's policy (HKLM of the build tree's prefix,
// which every test reads): they run alone (RUN_SERIAL), and each leaves no
// policy behind. Under Wine an adapter's description and its connection name
// are both the interface's name: "lo" is always there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "HostFolder.h"
#include "MachinePolicy.h"
#include "Platform.h"
#include "Scratch.h"
#include "exclhost.h"

namespace
{
constexpr wchar_t kAdapter[] = L"lo";

using ExclhostFenceTest = MachinePolicy::CWineLoPolicyTest;

using MachinePolicy::EPolicyKind;
using MachinePolicy::WritePolicy;

EXCLHOST_ERROR_INFO LastErrorInfo()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    return info;
}

struct CSetCase
{
    const char* pszWhat;
    EPolicyKind kind;
    std::vector<std::wstring> patterns;
    const wchar_t* pszName;
    bool fOn;
    HRESULT hrExpected;
    const wchar_t* pszSaid; //!< what the refusal's detail says after the value's path
};

// The library decides before exclset starts: a refused off has exclset's
// exit code "not run" (exclset itself would have exited 6), no name file, no
// list and no record changed; an allowed off and every on run as before.
TEST_F(ExclhostFenceTest, ARefusedOffStartsNothingAndSaysWhy)
{
    const CSetCase cases[] = {
        {"no policy", EPolicyKind::None, {}, L"N", false, S_OK, nullptr},
        {"the adapter matches", EPolicyKind::List, {L"eth*", L"L?"}, kAdapter, false, S_OK, nullptr},
        {"the adapter matches no pattern", EPolicyKind::List, {L"eth*"}, kAdapter, false, EXCLHOST_E_REFUSED_BY_POLICY,
         L"the adapter \"lo\" of that connection name matches no pattern"},
        {"no adapter has the name", EPolicyKind::List, {L"*"}, L"N", false, EXCLHOST_E_REFUSED_BY_POLICY,
         L"no adapter has that connection name"},
        {"an empty list", EPolicyKind::List, {}, kAdapter, false, EXCLHOST_E_REFUSED_BY_POLICY, L"allows no adapter"},
        {"an unreadable policy", EPolicyKind::Dword, {}, kAdapter, false, EXCLHOST_E_REFUSED_BY_POLICY,
         L"could not be read, error=8007065d"},
        {"an on under an empty list", EPolicyKind::List, {}, kAdapter, true, S_OK, nullptr},
        {"an on under an unreadable policy", EPolicyKind::Dword, {}, kAdapter, true, S_OK, nullptr},
    };
    for (const CSetCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        WritePolicy(c.kind, c.patterns);
        CHostFolder host;
        host.SetLists(c.fOn ? std::vector<std::wstring>{c.pszName} : std::vector<std::wstring>{}, {}, {});
        EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
        EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), c.pszName, c.fOn ? TRUE : FALSE, nullptr, &result),
                  c.hrExpected);
        const EXCLHOST_ERROR_INFO info = LastErrorInfo();
        EXPECT_FALSE(FileExists(host.NameFile()));
        if (SUCCEEDED(c.hrExpected))
        {
            EXPECT_EQ(result.dwExitCode, 0u);
            EXPECT_EQ(host.Names(Contract::kPublic),
                      c.fOn ? std::vector<std::wstring>() : std::vector<std::wstring>{c.pszName});
            continue;
        }
        EXPECT_EQ(result.dwExitCode, Contract::kExitNotRun) << "exclset was started";
        EXPECT_EQ(result.hrReport, EXCLHOST_E_REFUSED_BY_POLICY);
        EXPECT_EQ(result.hrRecord, S_FALSE);
        EXPECT_STREQ(result.szConnection, L"");
        EXPECT_TRUE(host.Standin().Log().empty()) << "the lists were read or written";
        EXPECT_FALSE(FileExists(host.RecordFile())) << "the record was written";
        const std::wstring strDetail = info.szDetail;
        EXPECT_EQ(strDetail.rfind(EXCLHOST_FENCE_POLICY_VALUE L": ", 0), 0u) << testing::PrintToString(strDetail);
        EXPECT_NE(strDetail.find(c.pszSaid), std::wstring::npos) << testing::PrintToString(strDetail);
    }
}

// A what-if off says that it would be refused, reading nothing else.
TEST_F(ExclhostFenceTest, AWhatIfOffSaysItWouldBeRefused)
{
    MachinePolicy::WriteList({L"eth*"});
    CHostFolder host;
    host.SetLists({}, {}, {});
    EXCLHOST_SET_OPTIONS options = EXCLHOST_SET_OPTIONS_INIT;
    options.dwFlags = EXCLHOST_SET_WHAT_IF;
    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), kAdapter, FALSE, &options, &result),
              EXCLHOST_E_REFUSED_BY_POLICY);
    EXPECT_EQ(result.hrReport, EXCLHOST_E_REFUSED_BY_POLICY);
    EXPECT_NE(std::wstring(LastErrorInfo().szDetail).find(L"\"lo\""), std::wstring::npos);
    // An on is never refused, and its what-if reads the lists as before.
    EXPECT_EQ(ExclHostSetFirewall(host.Exclset().c_str(), kAdapter, TRUE, &options, &result), S_OK);
    EXPECT_EQ(result.hrReport, S_OK);
}

struct CReadCase
{
    const char* pszWhat;
    const wchar_t* pszLoPattern; //!< the pattern that allows lo's off; nullptr: refused
    std::vector<std::wstring> patterns;
    EPolicyKind kind;
    DWORD dwState;
    HRESULT hrPolicy;
    bool fAdapters; //!< the adapters are in the block
};

// The fence as a host reads it: the state, the patterns in order, and per
// adapter whether an off is allowed, by the rule a set decides with.
TEST_F(ExclhostFenceTest, TheFenceIsReadWhole)
{
    const CReadCase cases[] = {
        {"no policy", nullptr, {}, EPolicyKind::None, EXCLHOST_FENCE_NONE, S_OK, false},
        {"allowed", L"L?", {L"eth*", L"L?"}, EPolicyKind::List, EXCLHOST_FENCE_IN_FORCE, S_OK, true},
        {"refused", nullptr, {L"eth*"}, EPolicyKind::List, EXCLHOST_FENCE_IN_FORCE, S_OK, true},
        {"an empty list", nullptr, {}, EPolicyKind::List, EXCLHOST_FENCE_IN_FORCE, S_OK, true},
        {"unreadable", nullptr, {}, EPolicyKind::Dword, EXCLHOST_FENCE_UNREADABLE,
         HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH), false},
    };
    for (const CReadCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        WritePolicy(c.kind, c.patterns);
        EXCLHOST_FENCE* pFence = nullptr;
        ASSERT_EQ(ExclHostReadFence(&pFence), S_OK);
        ASSERT_NE(pFence, nullptr);
        EXPECT_EQ(pFence->cbSize, sizeof(EXCLHOST_FENCE));
        EXPECT_EQ(pFence->dwState, c.dwState);
        EXPECT_EQ(pFence->hrPolicy, c.hrPolicy);
        EXPECT_EQ(pFence->hrAdapters, S_OK);
        std::vector<std::wstring> patterns;
        for (DWORD i = 0; i < pFence->cPatterns; ++i)
            patterns.emplace_back(pFence->ppszPatterns[i]);
        EXPECT_EQ(patterns, c.kind == EPolicyKind::List ? c.patterns : std::vector<std::wstring>());
        EXPECT_EQ(pFence->cAdapters > 0, c.fAdapters);
        const EXCLHOST_FENCE_ADAPTER* pLo = nullptr;
        for (DWORD i = 0; i < pFence->cAdapters; ++i)
        {
            if (std::wstring(pFence->pAdapters[i].pszName) == kAdapter)
                pLo = &pFence->pAdapters[i];
        }
        if (c.fAdapters)
        {
            ASSERT_NE(pLo, nullptr);
            EXPECT_STREQ(pLo->pszDescription, kAdapter);
            EXPECT_EQ(pLo->fOffAllowed, c.pszLoPattern ? TRUE : FALSE);
            if (c.pszLoPattern)
            {
                EXPECT_STREQ(pLo->pszPattern, c.pszLoPattern);
            }
            else
            {
                EXPECT_EQ(pLo->pszPattern, nullptr);
            }
        }
        ExclHostFreeFence(pFence);
    }
    ExclHostFreeFence(nullptr);
    EXPECT_EQ(ExclHostReadFence(nullptr), E_INVALIDARG);
}
} // namespace
