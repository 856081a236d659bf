#pragma once
// The fence's policy on this machine, written as Group Policy writes it (or,
// for the fail-closed cases, as no template would). HKLM of the build tree's
// prefix is every test's: a test that writes it runs alone and removes it.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
#include "Platform.h"
#include "UniqueRegKey.h"

namespace MachinePolicy
{
inline void Remove()
{
    const LSTATUS lStatus = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, Contract::kFencePolicyKey);
    EXPECT_TRUE(lStatus == ERROR_SUCCESS || lStatus == ERROR_FILE_NOT_FOUND) << lStatus;
}

inline void Write(const wchar_t* pszKey, const wchar_t* pszValue, DWORD dwType, const std::wstring& strData)
{
    CUniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                                key.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.Get(), pszValue, 0, dwType, reinterpret_cast<const BYTE*>(strData.data()),
                               static_cast<DWORD>(strData.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

//! A REG_MULTI_SZ of the patterns at pszKey\pszValue.
inline void WriteList(const wchar_t* pszKey, const wchar_t* pszValue, const std::vector<std::wstring>& patterns)
{
    std::wstring strData;
    for (const std::wstring& str : patterns)
        strData += str + L'\0';
    strData += L'\0';
    Write(pszKey, pszValue, REG_MULTI_SZ, strData);
}

inline void WriteList(const std::vector<std::wstring>& patterns)
{
    WriteList(Contract::kFencePolicyKey, Contract::kFencePolicyValue, patterns);
}

//! What a test puts at the policy's place.
enum class EPolicyKind
{
    None,  //!< no value: the fence is down
    List,  //!< a REG_MULTI_SZ of patterns, as the template writes it
    Dword, //!< REG_DWORD: no template writes it, so every off is refused
};

//! The policy replaced by one of that kind (patterns only for a list).
inline void WritePolicy(EPolicyKind kind, const std::vector<std::wstring>& patterns)
{
    Remove();
    if (kind == EPolicyKind::List)
        WriteList(patterns);
    else if (kind == EPolicyKind::Dword)
        Write(Contract::kFencePolicyKey, Contract::kFencePolicyValue, REG_DWORD, std::wstring(2, L'\0'));
}

//! Removes the policy before and after each test, whatever it held.
class CPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
};

//! The same, for the tests that decide by Wine's adapter lo, whose
//! description is its connection name; skipped elsewhere.
class CWineLoPolicyTest : public CPolicyTest
{
protected:
    void SetUp() override
    {
        if (!IsWine())
            GTEST_SKIP() << "relies on Wine's adapter lo, whose description is its connection name";
        CPolicyTest::SetUp();
    }
};
} // namespace MachinePolicy
