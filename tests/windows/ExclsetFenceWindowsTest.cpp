// The fence with the machine's own adapters: a pattern of an adapter's
// description allows an off for its connection name, and the connection name
// as a pattern allows nothing (a name can be renamed, a description cannot).
// Writes the machine's policy: elevated only; removed again afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "ExclsetRun.h"
#include "Fence.h"
#include "Platform.h"
#include "UniqueRegKey.h"

namespace
{
void RemovePolicy() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, Contract::kFencePolicyKey); } // absent is fine

void WritePolicy(const std::wstring& strPattern)
{
    CUniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Contract::kFencePolicyKey, 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring strData = strPattern + L'\0' + L'\0';
    ASSERT_EQ(::RegSetValueExW(key.Get(), Contract::kFencePolicyValue, 0, REG_MULTI_SZ,
                               reinterpret_cast<const BYTE*>(strData.data()),
                               static_cast<DWORD>(strData.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
}
} // namespace

TEST(ExclsetFenceWindowsTest, AnAdaptersDescriptionAllowsItsConnection)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: under Wine a description is the connection name (ExclsetFenceTest)";
    if (!IsElevated())
        GTEST_SKIP() << "writing the machine's policy needs an elevated run";
    std::vector<ExclFw::Fence::CAdapter> adapters;
    ASSERT_EQ(ExclFw::Fence::ListAdapters(&adapters), S_OK);
    const ExclFw::Fence::CAdapter* pAdapter = nullptr;
    for (const auto& adapter : adapters)
        if (!adapter.strName.empty() && !adapter.strDescription.empty() && adapter.strName != adapter.strDescription &&
            adapter.strDescription.find_first_of(L"*?") == std::wstring::npos)
            pAdapter = &adapter;
    if (!pAdapter)
        GTEST_SKIP() << "no adapter whose description differs from its connection name";

    const struct
    {
        std::wstring strPattern;
        DWORD dwExit;
    } cases[] = {
        {pAdapter->strDescription, 0},
        {pAdapter->strDescription.substr(0, pAdapter->strDescription.size() - 1) + L"?", 0},
        {pAdapter->strName, Contract::kExitRefusedByFence},
        {pAdapter->strDescription + L"x", Contract::kExitRefusedByFence},
    };
    for (const auto& c : cases)
    {
        WritePolicy(c.strPattern);
        CExclsetRun run;
        Standin::CState state;
        state.lMask = Contract::kPublic;
        state.ListOf(Contract::kPublic) = Names({});
        run.SetState(state);
        EXPECT_EQ(run.Set(pAdapter->strName, false), c.dwExit)
            << std::string(c.strPattern.begin(), c.strPattern.end());
    }
    RemovePolicy();
}
