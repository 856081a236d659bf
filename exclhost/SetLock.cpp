#include "SetLock.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "LastErrorResult.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace SetLock
{
const wchar_t kSecurityDescriptor[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;OW)";
} // namespace SetLock

namespace
{
constexpr wchar_t kLockFileName[] = L"exclset.lock";

// Whether two DACLs hold the same entries in the same order.
bool IsSameDacl(PACL pA, PACL pB)
{
    if (!pA || !pB)
        return pA == pB;
    ACL_SIZE_INFORMATION sizeA = {};
    ACL_SIZE_INFORMATION sizeB = {};
    if (!::GetAclInformation(pA, &sizeA, sizeof(sizeA), AclSizeInformation) ||
        !::GetAclInformation(pB, &sizeB, sizeof(sizeB), AclSizeInformation) || sizeA.AceCount != sizeB.AceCount ||
        sizeA.AclBytesInUse != sizeB.AclBytesInUse)
        return false;
    return std::memcmp(pA, pB, sizeA.AclBytesInUse) == 0;
}

// An existing lock file keeps no DACL but ours. Opened for its descriptor
// alone, which no sharing mode refuses: a file an older version left open
// to every user gets ours even while such a user holds it open, and no
// later open of theirs succeeds. S_FALSE when there is no file yet.
HRESULT SecureExisting(const std::wstring& strPath, PSECURITY_DESCRIPTOR pOurs)
{
    const CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), READ_CONTROL | WRITE_DAC,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? S_FALSE : LastErrorResult();
    PACL pFound = nullptr;
    CUniqueLocalSecurityDescriptor pFoundSd;
    DWORD dwError = ::GetSecurityInfo(hFile.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      &pFound, nullptr, pFoundSd.Put());
    if (dwError != ERROR_SUCCESS)
        return Win32ErrorResult(dwError);
    BOOL fPresent = FALSE;
    BOOL fDefaulted = FALSE;
    PACL pWanted = nullptr;
    if (!::GetSecurityDescriptorDacl(pOurs, &fPresent, &pWanted, &fDefaulted))
        return LastErrorResult();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    if (!::GetSecurityDescriptorControl(pFoundSd.Get(), &control, &dwRevision))
        return LastErrorResult();
    if ((control & SE_DACL_PROTECTED) && IsSameDacl(pFound, pWanted))
        return S_OK;
    dwError = ::SetSecurityInfo(hFile.Get(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                pWanted, nullptr);
    return dwError == ERROR_SUCCESS ? S_OK : Win32ErrorResult(dwError);
}
} // namespace

std::wstring SetLockPath(const std::wstring& strFolder)
{
    std::wstring str = strFolder;
    if (!str.empty() && str.back() != L'\\' && str.back() != L'/')
        str += L'\\';
    return str + kLockFileName;
}

HRESULT CSetLock::Acquire(const std::wstring& strFolder, DWORD dwTimeoutMs, DWORD* pdwWin32Error)
{
    const std::wstring strPath = SetLockPath(strFolder);
    CUniqueLocalSecurityDescriptor pSd;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(SetLock::kSecurityDescriptor, SDDL_REVISION_1,
                                                                pSd.Put(), nullptr))
        return LastErrorResult(pdwWin32Error);
    HRESULT hr = SecureExisting(strPath, pSd.Get());
    if (FAILED(hr))
    {
        *pdwWin32Error = Win32ErrorOf(hr);
        return hr;
    }
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    // Read access, so that the open is one the sharing check applies to;
    // no sharing, so that every other such open fails while any handle of
    // this one is left, also the copy that exclset is given. Whatever
    // spells the folder, the file is the same, and so is the lock.
    hr = m_lock.Acquire(strPath, GENERIC_READ, &sa, dwTimeoutMs);
    if (hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT))
        return EXCLHOST_E_LOCK_TIMEOUT;
    if (FAILED(hr))
        *pdwWin32Error = Win32ErrorOf(hr);
    return hr;
}
} // namespace ExclHostImpl
