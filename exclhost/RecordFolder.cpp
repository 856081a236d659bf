#include "RecordFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include "ErrorInfo.h"
#include "LastErrorResult.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace RecordFolder
{
const wchar_t kSecurityDescriptor[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

namespace
{
constexpr wchar_t kTestFolderVariable[] = L"EXCLFW_RECORD_DIR";
constexpr wchar_t kProductFolder[] = L"\\exclfw";

// Every right that lets an account change what the folder holds or who may.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                     FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                     GENERIC_ALL | MAXIMUM_ALLOWED;

HRESULT Variable(const wchar_t* pszName, std::wstring* pstrValue)
{
    std::wstring str(MAX_PATH, L'\0');
    for (;;)
    {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD cch = ::GetEnvironmentVariableW(pszName, &str[0], static_cast<DWORD>(str.size()));
        if (cch == 0)
            return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? S_FALSE : LastErrorResult();
        if (cch < str.size())
        {
            str.resize(cch);
            *pstrValue = std::move(str);
            return S_OK;
        }
        str.resize(cch);
    }
}

// The account this process runs as: it is setting, so it is one that may.
HRESULT CallerUser(BYTE* pbUser, DWORD cbUser)
{
    HANDLE hToken = nullptr;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &hToken) &&
        !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return LastErrorResult();
    const CUniqueHandle token(hToken);
    DWORD cbNeeded = 0;
    if (!::GetTokenInformation(token.Get(), TokenUser, pbUser, cbUser, &cbNeeded))
        return LastErrorResult();
    return S_OK;
}

HRESULT Make(const std::wstring& strFolder)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kSecurityDescriptor, SDDL_REVISION_1, pSd.Put(),
                                                                nullptr))
        return LastErrorResult();
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    if (!::CreateDirectoryW(strFolder.c_str(), &sa) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return LastErrorResult();
    return S_OK;
}
} // namespace

bool IsProtected(PSECURITY_DESCRIPTOR pSd, PSID pCaller)
{
    const auto fTrusted = [pCaller](PSID pSid) {
        return ::IsWellKnownSid(pSid, WinLocalSystemSid) || ::IsWellKnownSid(pSid, WinBuiltinAdministratorsSid) ||
               (pCaller && ::EqualSid(pSid, pCaller));
    };
    PSID pOwner = nullptr;
    BOOL fDefaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(pSd, &pOwner, &fDefaulted) || !pOwner || !fTrusted(pOwner))
        return false;
    BOOL fPresent = FALSE;
    PACL pDacl = nullptr;
    // No DACL, or a null one, lets everyone in.
    if (!::GetSecurityDescriptorDacl(pSd, &fPresent, &pDacl, &fDefaulted) || !fPresent || !pDacl)
        return false;
    for (DWORD i = 0; i < pDacl->AceCount; ++i)
    {
        ACE_HEADER* pAce = nullptr;
        if (!::GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)))
            return false;
        // Deny entries only take rights away; every allow entry, also one
        // that only the folder's children inherit, must give no one else a
        // write. Entries of other kinds are not ours: refused.
        if (pAce->AceType == ACCESS_DENIED_ACE_TYPE)
            continue;
        if (pAce->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        auto* pAllowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pAce);
        if ((pAllowed->Mask & kWriteRights) != 0 && !fTrusted(reinterpret_cast<PSID>(&pAllowed->SidStart)))
            return false;
    }
    return true;
}

HRESULT CheckProtected(const std::wstring& strFolder)
{
    CUniqueLocalSecurityDescriptor pSd;
    const DWORD dwError = ::GetNamedSecurityInfoW(strFolder.c_str(), SE_FILE_OBJECT,
                                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                                  nullptr, nullptr, nullptr, pSd.Put());
    if (dwError != ERROR_SUCCESS)
        return Win32ErrorResult(dwError);
    alignas(TOKEN_USER) BYTE abUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    HRESULT hr = CallerUser(abUser, sizeof(abUser));
    if (FAILED(hr))
        return hr;
    if (!IsProtected(pSd.Get(), reinterpret_cast<TOKEN_USER*>(abUser)->User.Sid))
    {
        ErrorInfo::Record(EXCLHOST_E_RECORD_NOT_PROTECTED, 0, 0, strFolder.c_str());
        return EXCLHOST_E_RECORD_NOT_PROTECTED;
    }
    return S_OK;
}

HRESULT Get(std::wstring* pstrFolder)
{
    std::wstring strFolder;
    HRESULT hr = Variable(kTestFolderVariable, &strFolder);
    if (hr == S_FALSE)
    {
        hr = Variable(L"ProgramData", &strFolder);
        if (hr == S_FALSE)
            return HRESULT_FROM_WIN32(ERROR_ENVVAR_NOT_FOUND);
        strFolder += kProductFolder;
    }
    if (FAILED(hr))
        return hr;
    hr = Make(strFolder);
    if (SUCCEEDED(hr))
        hr = CheckProtected(strFolder);
    if (SUCCEEDED(hr))
        *pstrFolder = std::move(strFolder);
    return hr;
}
} // namespace RecordFolder
} // namespace ExclHostImpl
