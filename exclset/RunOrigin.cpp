#include "RunOrigin.h"

#include <sddl.h>
#include <tlhelp32.h>

#include "UniqueHandle.h"
#include "UniqueLocal.h"

namespace
{
constexpr wchar_t kUnknown[] = L"unknown";

std::wstring SidText(PSID pSid)
{
    CUniqueLocalT<LPWSTR> pszSid;
    if (!::ConvertSidToStringSidW(pSid, pszSid.Put()))
        return kUnknown;
    return pszSid.Get();
}

std::wstring AccountName(PSID pSid)
{
    wchar_t szName[256] = {};
    wchar_t szDomain[256] = {};
    DWORD cchName = _countof(szName);
    DWORD cchDomain = _countof(szDomain);
    SID_NAME_USE use = SidTypeUnknown;
    if (!::LookupAccountSidW(nullptr, pSid, szName, &cchName, szDomain, &cchDomain, &use))
        return SidText(pSid); // a name the machine cannot give is still an account
    return szDomain[0] ? std::wstring(szDomain) + L"\\" + szName : std::wstring(szName);
}

DWORD ParentProcessId()
{
    CUniqueFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot)
        return 0;
    const DWORD dwSelf = ::GetCurrentProcessId();
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL fMore = ::Process32FirstW(hSnapshot.Get(), &entry); fMore;
         fMore = ::Process32NextW(hSnapshot.Get(), &entry))
    {
        if (entry.th32ProcessID == dwSelf)
            return entry.th32ParentProcessID;
    }
    return 0;
}

ULONGLONG CreationTime(HANDLE hProcess)
{
    FILETIME ftCreation = {};
    FILETIME ftExit = {};
    FILETIME ftKernel = {};
    FILETIME ftUser = {};
    if (!::GetProcessTimes(hProcess, &ftCreation, &ftExit, &ftKernel, &ftUser))
        return 0;
    return (static_cast<ULONGLONG>(ftCreation.dwHighDateTime) << 32) | ftCreation.dwLowDateTime;
}
} // namespace

CRunAccount::CRunAccount()
    : m_strName(kUnknown)
{
    HANDLE hTokenRaw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hTokenRaw))
        return;
    CUniqueHandle hToken(hTokenRaw);
    DWORD cb = 0;
    // Asked once for the size: the call fails by design.
    ::GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cb);
    if (cb < sizeof(TOKEN_USER))
        return;
    std::vector<BYTE> tokenUser(cb);
    if (!::GetTokenInformation(hToken.Get(), TokenUser, tokenUser.data(), cb, &cb))
        return;
    m_tokenUser = std::move(tokenUser);
    m_strName = AccountName(Sid());
}

PSID CRunAccount::Sid() const
{
    return m_tokenUser.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(m_tokenUser.data())->User.Sid;
}

std::wstring ParentImagePath()
{
    const DWORD dwParent = ParentProcessId();
    if (dwParent == 0)
        return kUnknown;
    CUniqueHandle hParent(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwParent));
    if (!hParent)
        return kUnknown;
    // An id is reused once its process is gone: a process made after us is
    // not the one that started us.
    const ULONGLONG ullParent = CreationTime(hParent.Get());
    const ULONGLONG ullSelf = CreationTime(::GetCurrentProcess());
    if (ullParent == 0 || ullSelf == 0 || ullParent > ullSelf)
        return kUnknown;
    wchar_t szPath[MAX_PATH * 4] = {};
    DWORD cch = _countof(szPath);
    if (!::QueryFullProcessImageNameW(hParent.Get(), 0, szPath, &cch))
        return kUnknown;
    return std::wstring(szPath, cch);
}
