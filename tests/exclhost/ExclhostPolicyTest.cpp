// The policy as a host reads it through the library: the mask and every
// profile's list in the walk order, a list that cannot be read, and the
// caller's COM state left as it was whatever apartment it is in.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ComHolders.h"
#include "Contract.h"
#include "FaultBuilder.h"
#include "exclhost.h"
#include "Scratch.h"
#include "StandinScratch.h"

namespace
{
// The policy block of one read, freed on every path.
class CPolicyHolder
{
public:
    CPolicyHolder() = default;
    ~CPolicyHolder() { ExclHostFreePolicy(m_pPolicy); }
    CPolicyHolder(const CPolicyHolder&) = delete;
    CPolicyHolder& operator=(const CPolicyHolder&) = delete;
    EXCLHOST_POLICY** Put()
    {
        ExclHostFreePolicy(m_pPolicy);
        m_pPolicy = nullptr;
        return &m_pPolicy;
    }
    const EXCLHOST_POLICY* Get() const { return m_pPolicy; }

private:
    EXCLHOST_POLICY* m_pPolicy = nullptr;
};

std::wstring NameOf(const EXCLHOST_LIST_ENTRY& entry)
{
    return entry.pszName ? std::wstring(entry.pszName, entry.cchName) : L"<not a string>";
}

HRESULT LastResult()
{
    EXCLHOST_ERROR_INFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(ExclHostGetLastErrorInfo(&info), S_OK);
    return info.hrResult;
}
} // namespace

TEST(ExclhostPolicyTest, ReadsTheMaskAndEveryListInWalkOrder)
{
    CScratchDir scratch;
    CStandinScratch standin(scratch.File(L"state"));
    Standin::CState state;
    state.lMask = EXCLHOST_PROFILE_PUBLIC | EXCLHOST_PROFILE_DOMAIN;
    state.ListOf(Contract::kPublic) = Standin::Names({L"Office LAN", std::wstring(L"a\0b", 3), L""}, 1);
    state.ListOf(Contract::kPublic).entries.push_back(Standin::I4Entry(7));
    state.ListOf(Contract::kDomain) = Standin::Names({L"D"});
    state.faults.push_back(Fault(Standin::ECall::Get).Profile(Contract::kDomain).Fails(E_ACCESSDENIED));
    standin.SetState(state);

    CPolicyHolder policy;
    ASSERT_EQ(ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, policy.Put()), S_FALSE) << "a list was not read";
    EXPECT_EQ(LastResult(), S_FALSE);
    const EXCLHOST_POLICY& p = *policy.Get();
    EXPECT_EQ(p.cbSize, sizeof(EXCLHOST_POLICY));
    EXPECT_EQ(p.lCurrentProfileTypes, 5);

    const EXCLHOST_PROFILE_LIST& pub = p.aProfiles[0];
    EXPECT_EQ(pub.lProfileType, EXCLHOST_PROFILE_PUBLIC);
    EXPECT_TRUE(pub.fCurrent);
    EXPECT_EQ(pub.hrList, S_OK);
    ASSERT_EQ(pub.cEntries, 4u);
    EXPECT_EQ(NameOf(pub.pEntries[0]), L"Office LAN");
    EXPECT_EQ(NameOf(pub.pEntries[1]), std::wstring(L"a\0b", 3)) << "a name is whole, NULs and all";
    EXPECT_EQ(pub.pEntries[1].pszName[3], L'\0');
    EXPECT_EQ(NameOf(pub.pEntries[2]), L"");
    EXPECT_EQ(pub.pEntries[3].pszName, nullptr);
    EXPECT_EQ(pub.pEntries[3].wVarType, VT_I4);
    EXPECT_EQ(pub.pEntries[0].wVarType, VT_BSTR);

    const EXCLHOST_PROFILE_LIST& priv = p.aProfiles[1];
    EXPECT_EQ(priv.lProfileType, EXCLHOST_PROFILE_PRIVATE);
    EXPECT_FALSE(priv.fCurrent);
    EXPECT_EQ(priv.hrList, S_OK);
    EXPECT_EQ(priv.cEntries, 0u);

    const EXCLHOST_PROFILE_LIST& dom = p.aProfiles[2];
    EXPECT_EQ(dom.lProfileType, EXCLHOST_PROFILE_DOMAIN);
    EXPECT_TRUE(dom.fCurrent);
    EXPECT_EQ(dom.hrList, E_ACCESSDENIED);
    EXPECT_EQ(dom.cEntries, 0u);

    // Read only, and the object let go.
    const auto log = standin.Log();
    EXPECT_EQ(CountLines(log, L"put"), 0u);
    EXPECT_EQ(CountLines(log, L"release"), 1u);
}

namespace
{
// Whether the platform's array API fetches the element at the last LONG
// index (Wine's bounds check overflows there and refuses it).
bool PlatformFetchesTheLastIndex()
{
    SAFEARRAYBOUND bound = {1, MAXLONG};
    CUniqueSafeArray psa(::SafeArrayCreate(VT_VARIANT, 1, &bound));
    LONG lIndex = MAXLONG;
    CUniqueVariant varEntry;
    return psa.Get() && SUCCEEDED(::SafeArrayGetElement(psa.Get(), &lIndex, varEntry.Put()));
}
} // namespace

// The last index a list can have is the end of the LONG range: the read
// stops there rather than counting past it.
TEST(ExclhostPolicyTest, AListThatEndsAtTheLastIndexIsReadWhole)
{
    if (!PlatformFetchesTheLastIndex())
        GTEST_SKIP() << "the platform's SafeArrayGetElement refuses index MAXLONG (Wine)";
    CScratchDir scratch;
    CStandinScratch standin(scratch.File(L"state"));
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.ListOf(Contract::kPublic) = Standin::Names({L"Last"}, MAXLONG);
    standin.SetState(state);

    CPolicyHolder policy;
    ASSERT_EQ(ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, policy.Put()), S_OK);
    const EXCLHOST_PROFILE_LIST& pub = policy.Get()->aProfiles[0];
    EXPECT_EQ(pub.hrList, S_OK);
    ASSERT_EQ(pub.cEntries, 1u);
    EXPECT_EQ(NameOf(pub.pEntries[0]), L"Last");
}

struct CNoPolicyCase
{
    const char* pszWhat;
    Standin::ECall call;
    HRESULT hr;
};

// Without the object or its mask there is nothing to show: no block, the failure.
TEST(ExclhostPolicyTest, NoObjectOrNoMaskIsTheReadsFailure)
{
    const CNoPolicyCase kCases[] = {
        {"creation", Standin::ECall::Create, E_ACCESSDENIED},
        {"mask", Standin::ECall::Mask, RPC_E_DISCONNECTED},
    };
    CScratchDir scratch;
    CStandinScratch standin(scratch.File(L"state"));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        Standin::CState state;
        state.lMask = Contract::kPublic;
        state.faults.push_back(Fault(c.call).Fails(c.hr));
        standin.SetState(state);
        EXCLHOST_POLICY sentinel = {};
        EXCLHOST_POLICY* pPolicy = &sentinel; // must be overwritten
        EXPECT_EQ(ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, &pPolicy), c.hr);
        EXPECT_EQ(pPolicy, nullptr);
        EXPECT_EQ(LastResult(), c.hr);
    }
    EXPECT_EQ(ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, nullptr), E_INVALIDARG);
    EXCLHOST_POLICY* pPolicy = nullptr;
    EXPECT_EQ(ExclHostReadPolicy(INFINITE, &pPolicy), E_INVALIDARG);
    EXPECT_EQ(pPolicy, nullptr);
}

struct CApartmentCase
{
    const char* pszWhat;
    bool fInitialise;
    DWORD dwCoInit;
    DWORD dwOtherCoInit;
};

// A host thread in a single-threaded apartment, in the multithreaded one, or
// in none: the read works from each, its calls run in the library's own
// apartment, and the thread's COM state afterwards is what it was before.
TEST(ExclhostPolicyTest, TheCallersApartmentIsLeftAsItWas)
{
    const CApartmentCase kCases[] = {
        {"STA", true, COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED},
        {"MTA", true, COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED},
        {"no COM", false, 0, COINIT_MULTITHREADED},
    };
    CScratchDir scratch;
    CStandinScratch standin(scratch.File(L"state"));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        Standin::CState state;
        state.lMask = Contract::kPrivate;
        state.ListOf(Contract::kPrivate) = Standin::Names({L"Office LAN"});
        standin.SetState(state);
        standin.ClearLog();
        HRESULT hrRead = E_FAIL;
        HRESULT hrSame = E_FAIL;
        HRESULT hrOther = E_FAIL;
        std::thread host([&] {
            if (c.fInitialise)
            {
                EXPECT_EQ(::CoInitializeEx(nullptr, c.dwCoInit), S_OK);
            }
            CPolicyHolder policy;
            hrRead = ExclHostReadPolicy(EXCLHOST_TIMEOUT_DEFAULT, policy.Put());
            if (c.fInitialise)
            {
                // Still in its own apartment, initialised once.
                hrSame = ::CoInitializeEx(nullptr, c.dwCoInit);
                if (SUCCEEDED(hrSame))
                    ::CoUninitialize();
                ::CoUninitialize();
            }
            // Nothing left initialised behind the host's back.
            hrOther = ::CoInitializeEx(nullptr, c.dwOtherCoInit);
            if (SUCCEEDED(hrOther))
                ::CoUninitialize();
        });
        host.join();
        EXPECT_EQ(hrRead, S_OK);
        if (c.fInitialise)
        {
            EXPECT_EQ(hrSame, S_FALSE);
        }
        EXPECT_EQ(hrOther, S_OK);
        const auto log = standin.Log();
        EXPECT_EQ(CountLines(log, L"get profile=2 apt=MTA hr=0x00000000"), 1u) << testing::PrintToString(log);
    }
}
