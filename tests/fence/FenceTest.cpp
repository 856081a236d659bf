// The administrators' fence as a rule: how a pattern matches a description,
// how the policy value is read (and when it fails closed), and what the
// decision says over adapters the test gives it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fence.h"
#include "UniqueRegKey.h"

namespace Fence = ExclFw::Fence;

namespace
{
struct CPatternCase
{
    const wchar_t* pszPattern;
    const wchar_t* pszText;
    bool fMatches;
};

const CPatternCase kPatternCases[] = {
    {L"eth0", L"eth0", true},
    {L"ETH0", L"eth0", true}, // without regard to case
    {L"eth0", L"eth1", false},
    {L"eth", L"eth0", false}, // the whole description, not a prefix
    {L"eth0", L"eth", false},
    {L"eth?", L"eth0", true},
    {L"eth?", L"eth", false}, // ? is exactly one
    {L"eth?", L"eth10", false},
    {L"*", L"", true},
    {L"*", L"anything at all", true},
    {L"", L"", true},
    {L"", L"x", false},
    {L"Intel(R) Ethernet*", L"intel(r) ethernet connection I219-V", true},
    {L"*Wi-Fi*", L"Realtek Wi-Fi 6 adapter", true},
    {L"*Wi-Fi*", L"Realtek WiFi adapter", false},
    {L"a*b*c", L"aXbYc", true},
    {L"a*b*c", L"aXbYcZ", false},
    {L"a*b", L"abab", true},      // the star gives back what the end needs
    {L"*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {L"**", L"x", true},
    {L"?*", L"", false},
    {L"\u00c4*", L"\u00e4rger", true}, // case beyond ASCII
};

TEST(FenceTest, PatternsMatchDescriptions)
{
    for (const CPatternCase& c : kPatternCases)
        EXPECT_EQ(Fence::PatternMatches(c.pszPattern, c.pszText), c.fMatches)
            << "pattern \"" << c.pszPattern << "\" on \"" << c.pszText << "\"";
}

std::vector<BYTE> Bytes(const std::wstring& str)
{
    const auto* pb = reinterpret_cast<const BYTE*>(str.data());
    return std::vector<BYTE>(pb, pb + str.size() * sizeof(wchar_t));
}

struct CDataCase
{
    const char* pszWhat;
    std::vector<BYTE> data;
    std::vector<std::wstring> patterns;
    DWORD dwType;
    Fence::EPolicy ePolicy;
};

TEST(FenceTest, TheValueIsReadAsAListOrNotAtAll)
{
    const std::wstring strTwo(L"eth*\0lo\0\0", 9);
    const CDataCase cases[] = {
        {"two patterns", Bytes(strTwo), {L"eth*", L"lo"}, REG_MULTI_SZ, Fence::EPolicy::InForce},
        {"no final NUL", Bytes(std::wstring(L"eth*\0lo", 7)), {L"eth*", L"lo"}, REG_MULTI_SZ, Fence::EPolicy::InForce},
        {"the list ends at an empty string", Bytes(std::wstring(L"a\0\0b\0\0", 6)), {L"a"}, REG_MULTI_SZ,
         Fence::EPolicy::InForce},
        {"an empty list", Bytes(std::wstring(L"\0", 1)), {}, REG_MULTI_SZ, Fence::EPolicy::InForce},
        {"no data at all", {}, {}, REG_MULTI_SZ, Fence::EPolicy::InForce},
        {"a string, not a list", Bytes(std::wstring(L"lo\0", 3)), {}, REG_SZ, Fence::EPolicy::Unreadable},
        {"a number", {1, 0, 0, 0}, {}, REG_DWORD, Fence::EPolicy::Unreadable},
        {"half a character", {'l', 0, 'o'}, {}, REG_MULTI_SZ, Fence::EPolicy::Unreadable},
    };
    for (const CDataCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const Fence::CPolicy policy =
            Fence::PolicyFromData(c.dwType, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(policy.ePolicy, c.ePolicy);
        EXPECT_EQ(policy.patterns, c.patterns);
        if (c.ePolicy == Fence::EPolicy::Unreadable)
        {
            EXPECT_EQ(policy.hrUnreadable, HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH));
        }
    }
}

// The registry read, under a key of this test's own: only absence is Absent.
TEST(FenceTest, OnlyAbsenceOfKeyOrValueLeavesTheFenceDown)
{
    const wchar_t szKey[] = L"Software\\exclfw-tests\\FenceTest";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, szKey); // a leftover of an earlier run; absent is fine
    EXPECT_EQ(Fence::ReadPolicyAt(HKEY_CURRENT_USER, szKey).ePolicy, Fence::EPolicy::Absent) << "no key";

    CUniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, szKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(Fence::ReadPolicyAt(HKEY_CURRENT_USER, szKey).ePolicy, Fence::EPolicy::Absent) << "no value";

    const std::wstring strList(L"lo\0\0", 4);
    ASSERT_EQ(::RegSetValueExW(key.Get(), Fence::kAllowedAdaptersValue, 0, REG_MULTI_SZ,
                               reinterpret_cast<const BYTE*>(strList.data()),
                               static_cast<DWORD>(strList.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    Fence::CPolicy policy = Fence::ReadPolicyAt(HKEY_CURRENT_USER, szKey);
    EXPECT_EQ(policy.ePolicy, Fence::EPolicy::InForce);
    EXPECT_EQ(policy.patterns, std::vector<std::wstring>({L"lo"}));

    ASSERT_EQ(::RegSetValueExW(key.Get(), Fence::kAllowedAdaptersValue, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(L"lo"), 3 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    policy = Fence::ReadPolicyAt(HKEY_CURRENT_USER, szKey);
    EXPECT_EQ(policy.ePolicy, Fence::EPolicy::Unreadable);
    EXPECT_NE(Fence::Reason(Fence::Decide(policy, L"lo", 2, {{L"lo", L"lo"}}, S_OK)).find(L"could not be read"),
              std::wstring::npos);
    key.Reset();
    EXPECT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, szKey), ERROR_SUCCESS);
}

Fence::CPolicy InForce(std::vector<std::wstring> patterns)
{
    Fence::CPolicy policy;
    policy.ePolicy = Fence::EPolicy::InForce;
    policy.patterns = std::move(patterns);
    return policy;
}

struct CDecisionCase
{
    const char* pszWhat;
    Fence::CPolicy policy;
    std::wstring strName;
    HRESULT hrAdapters;
    bool fAllowed;
    const wchar_t* pszDescription; //!< the adapter that allowed it
    //! The adapter of that name that no pattern matched; nullptr: none was
    //! found (or it allowed the off, or the adapters were not looked at).
    const wchar_t* pszRefusedDescription;
};

TEST(FenceTest, AnOffIsAllowedOnlyThroughAMatchingAdapterOfThatName)
{
    const std::vector<Fence::CAdapter> adapters = {
        {L"Office LAN", L"Intel(R) Ethernet Connection I219-V"},
        {L"Wi-Fi", L"Realtek Wi-Fi 6 adapter"},
        {L"Lab", L"Intel(R) Ethernet Connection I219-V #2"},
    };
    Fence::CPolicy unreadable;
    unreadable.ePolicy = Fence::EPolicy::Unreadable;
    unreadable.hrUnreadable = E_ACCESSDENIED;
    const CDecisionCase cases[] = {
        {"no policy: anything goes", Fence::CPolicy(), L"no such connection", S_OK, true, L"", nullptr},
        {"no policy: adapters unread do not matter", Fence::CPolicy(), L"Wi-Fi", E_FAIL, true, L"", nullptr},
        {"the adapter of that name matches", InForce({L"Intel(R) Ethernet*"}), L"Office LAN", S_OK, true,
         L"Intel(R) Ethernet Connection I219-V", nullptr},
        {"the second pattern matches", InForce({L"none", L"*wi-fi*"}), L"Wi-Fi", S_OK, true,
         L"Realtek Wi-Fi 6 adapter", nullptr},
        {"the adapter of that name does not match", InForce({L"Intel(R) Ethernet*"}), L"Wi-Fi", S_OK, false, L"",
         L"Realtek Wi-Fi 6 adapter"},
        {"a pattern names the description, not the connection", InForce({L"Office LAN"}), L"Office LAN", S_OK, false,
         L"", L"Intel(R) Ethernet Connection I219-V"},
        {"no adapter has that name", InForce({L"*"}), L"Home", S_OK, false, L"", nullptr},
        {"names compare as the lists compare: case counts", InForce({L"*"}), L"office lan", S_OK, false, L"", nullptr},
        {"names compare as the lists compare: untrimmed", InForce({L"*"}), L"Wi-Fi ", S_OK, false, L"", nullptr},
        {"an empty list allows nothing", InForce({}), L"Office LAN", S_OK, false, L"",
         L"Intel(R) Ethernet Connection I219-V"},
        {"adapters that could not be read", InForce({L"*"}), L"Office LAN", E_OUTOFMEMORY, false, L"", nullptr},
        {"a policy that could not be read", unreadable, L"Office LAN", S_OK, false, L"", nullptr},
    };
    for (const CDecisionCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const Fence::CDecision decision = Fence::Decide(c.policy, c.strName.data(), c.strName.size(), adapters,
                                                        c.hrAdapters);
        EXPECT_EQ(decision.fAllowed, c.fAllowed);
        EXPECT_EQ(decision.strDescription, c.pszDescription);
        const bool fInForce = c.policy.ePolicy == Fence::EPolicy::InForce;
        EXPECT_EQ(decision.fNameFound, c.pszRefusedDescription != nullptr || (c.fAllowed && fInForce));
        EXPECT_EQ(decision.strRefusedDescription, c.pszRefusedDescription ? c.pszRefusedDescription : L"");
        const std::wstring strReason = Fence::Reason(decision);
        EXPECT_FALSE(strReason.empty());
        // A refusal by the patterns names the adapter that has the name, or
        // says that none has it.
        if (fInForce && !c.fAllowed && SUCCEEDED(c.hrAdapters) && !c.policy.patterns.empty())
        {
            const std::wstring strSaid = c.pszRefusedDescription ? L"the adapter \"" + std::wstring(c.pszRefusedDescription)
                                                                : std::wstring(L"no adapter has that connection name");
            EXPECT_NE(strReason.find(strSaid), std::wstring::npos) << testing::PrintToString(strReason);
        }
        if (c.policy.ePolicy == Fence::EPolicy::InForce && FAILED(c.hrAdapters))
        {
            EXPECT_EQ(decision.hrAdapters, c.hrAdapters);
        }
    }
}

// A name with a NUL inside is its whole length, as in the lists.
TEST(FenceTest, ANameIsComparedToItsWholeLength)
{
    const std::wstring strName(L"Lab\0x", 5);
    const Fence::CDecision decision =
        Fence::Decide(InForce({L"*"}), strName.data(), strName.size(), {{L"Lab", L"any"}}, S_OK);
    EXPECT_FALSE(decision.fAllowed);
}
} // namespace
