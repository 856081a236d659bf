#include "RecordFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include "ErrorInfo.h"
#include "LastErrorResult.h"
#include "UniqueLocal.h"
#include "exclhost.h"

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

bool IsTrustedSid(PSID pSid)
{
    return ::IsWellKnownSid(pSid, WinLocalSystemSid) || ::IsWellKnownSid(pSid, WinBuiltinAdministratorsSid);
}

HRESULT NotProtected(const std::wstring& strFolder)
{
    ErrorInfo::Record(EXCLHOST_E_RECORD_NOT_PROTECTED, 0, 0, strFolder.c_str());
    return EXCLHOST_E_RECORD_NOT_PROTECTED;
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

HRESULT CheckProtected(const std::wstring& strFolder)
{
    PSID pOwner = nullptr;
    PACL pDacl = nullptr;
    CUniqueLocalSecurityDescriptor pSd;
    const DWORD dwError = ::GetNamedSecurityInfoW(strFolder.c_str(), SE_FILE_OBJECT,
                                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &pOwner,
                                                  nullptr, &pDacl, nullptr, pSd.Put());
    if (dwError != ERROR_SUCCESS)
        return Win32ErrorResult(dwError);
    // A null DACL lets everyone in.
    if (!pOwner || !IsTrustedSid(pOwner) || !pDacl)
        return NotProtected(strFolder);
    for (DWORD i = 0; i < pDacl->AceCount; ++i)
    {
        ACE_HEADER* pAce = nullptr;
        if (!::GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)))
            return LastErrorResult();
        // Deny entries only take rights away; every allow entry, also one
        // that only its children inherit, must give no one else a write.
        if (pAce->AceType == ACCESS_DENIED_ACE_TYPE)
            continue;
        if (pAce->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return NotProtected(strFolder);
        const auto* pAllowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(pAce);
        auto* pSid = reinterpret_cast<PSID>(const_cast<DWORD*>(&pAllowed->SidStart));
        if ((pAllowed->Mask & kWriteRights) != 0 && !IsTrustedSid(pSid))
            return NotProtected(strFolder);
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
