#pragma once
// The fence's policy on this machine, written as Group Policy writes it (or,
// for the fail-closed cases, as no template would). HKLM of the build tree's
// prefix is every test's: a test that writes it runs alone and removes it.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Contract.h"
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

//! Removes the policy before and after each test, whatever it held.
class CPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
};
} // namespace MachinePolicy
