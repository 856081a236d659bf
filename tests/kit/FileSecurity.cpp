#include "FileSecurity.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "UniqueLocal.h"

std::wstring DaclOf(const std::wstring& strPath)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (::GetNamedSecurityInfoW(strPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                nullptr, nullptr, pSd.Put()) != ERROR_SUCCESS)
        return L"(unreadable)";
    CUniqueLocalT<LPWSTR> pszDacl;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(pSd.Get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               pszDacl.Put(), nullptr))
        return L"(unconvertible)";
    return pszDacl.Get();
}
