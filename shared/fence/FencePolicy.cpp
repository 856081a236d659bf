#include "Fence.h"

#include "LastErrorResult.h"
#include "UniqueRegKey.h"

namespace ExclFw::Fence
{
namespace
{
// A value that keeps changing size while it is read is not a policy we can
// stand on; a few tries are plenty for one administrator's edit.
constexpr int kReadAttempts = 4;

CPolicy Unreadable(HRESULT hr)
{
    CPolicy policy;
    policy.ePolicy = EPolicy::Unreadable;
    policy.hrUnreadable = hr;
    return policy;
}
} // namespace

CPolicy PolicyFromData(DWORD dwType, const BYTE* pbData, DWORD cbData)
{
    if (dwType != REG_MULTI_SZ || cbData % sizeof(wchar_t) != 0)
        return Unreadable(HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH));
    CPolicy policy;
    policy.ePolicy = EPolicy::InForce;
    const auto* pch = reinterpret_cast<const wchar_t*>(pbData);
    const size_t cch = cbData / sizeof(wchar_t);
    size_t iStart = 0;
    for (size_t i = 0; i <= cch; ++i)
    {
        if (i < cch && pch[i] != L'\0')
            continue;
        if (i == iStart)
            break; // the empty string ends the list, as does the data's end
        policy.patterns.emplace_back(pch + iStart, i - iStart);
        iStart = i + 1;
    }
    return policy;
}

CPolicy ReadPolicyAt(HKEY hkeyRoot, LPCWSTR pszSubKey)
{
    // The 64-bit view, so that a 32-bit caller reads what the machine's
    // policy says, not a redirected copy.
    CUniqueRegKey key;
    LSTATUS lStatus = ::RegOpenKeyExW(hkeyRoot, pszSubKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put());
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return CPolicy();
    if (lStatus != ERROR_SUCCESS)
        return Unreadable(Win32ErrorResult(static_cast<DWORD>(lStatus)));

    std::vector<BYTE> data;
    DWORD dwType = REG_NONE;
    DWORD cb = 0;
    lStatus = ::RegQueryValueExW(key.Get(), kAllowedAdaptersValue, nullptr, &dwType, nullptr, &cb);
    for (int i = 0; i < kReadAttempts && (lStatus == ERROR_SUCCESS || lStatus == ERROR_MORE_DATA); ++i)
    {
        // One spare character, so that even an empty value has a buffer.
        data.assign(static_cast<size_t>(cb) + sizeof(wchar_t), 0);
        cb = static_cast<DWORD>(data.size());
        lStatus = ::RegQueryValueExW(key.Get(), kAllowedAdaptersValue, nullptr, &dwType, data.data(), &cb);
        if (lStatus == ERROR_SUCCESS)
            return PolicyFromData(dwType, data.data(), cb);
    }
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return CPolicy();
    return Unreadable(Win32ErrorResult(static_cast<DWORD>(lStatus)));
}

CPolicy ReadPolicy() { return ReadPolicyAt(HKEY_LOCAL_MACHINE, kPolicyKey); }
} // namespace ExclFw::Fence
