#include "RecordPlace.h"

#include "CommandSupport.h"
#include "Escaping.h"
#include "UniqueHandle.h"
#include "UniqueRegKey.h"
#include "exclhost.h"

namespace
{
std::wstring Variable(const wchar_t* pszName)
{
    std::wstring str(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD cch = ::GetEnvironmentVariableW(pszName, &str[0], static_cast<DWORD>(str.size()));
        if (cch == 0)
            return std::wstring();
        if (cch < str.size())
        {
            str.resize(cch);
            return str;
        }
        str.resize(cch);
    }
}

// HKLM's 64-bit Program Files folder, as the library reads it (REG_SZ only:
// an expandable value would be expanded from the environment); "" unread.
std::wstring ProgramFilesFolder()
{
    CUniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put()) != ERROR_SUCCESS)
        return std::wstring();
    std::wstring str(MAX_PATH, L'\0');
    for (;;)
    {
        DWORD cb = static_cast<DWORD>(str.size() * sizeof(wchar_t));
        const LSTATUS lStatus =
            ::RegGetValueW(key.Get(), nullptr, L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, &str[0], &cb);
        if (lStatus == ERROR_MORE_DATA)
        {
            str.resize(cb / sizeof(wchar_t) + 1);
            continue;
        }
        if (lStatus != ERROR_SUCCESS)
            return std::wstring();
        str.resize(cb / sizeof(wchar_t));
        while (!str.empty() && (str.back() == L'\0' || str.back() == L'\\'))
            str.pop_back();
        return str;
    }
}

// The library's own codes, which its sentences explain; any other is the system's.
bool IsOwnCode(HRESULT hr)
{
    return (static_cast<DWORD>(hr) & 0x20000000u) != 0 && HRESULT_FACILITY(hr) == FACILITY_ITF;
}
} // namespace

std::wstring RecordFolderPath()
{
    std::wstring strGiven = Variable(L"EXCLFW_RECORD_DIR");
    if (!strGiven.empty())
        return strGiven;
    const std::wstring strProgramFiles = ProgramFilesFolder();
    return strProgramFiles.empty() ? std::wstring() : strProgramFiles + L"\\exclfw\\record";
}

std::wstring RecordLockPath()
{
    const std::wstring strFolder = RecordFolderPath();
    return strFolder.empty() ? std::wstring() : strFolder + L"\\adapter-record.txt.lock";
}

bool IsLockFileHeld(const std::wstring& strPath)
{
    if (strPath.empty())
        return false;
    // Read access and no sharing, as the lock's holder opens it: the open
    // fails while it is held, and closing at once leaves it as it was.
    const CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    return !hFile && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

std::wstring RecordFailureText(HRESULT hr)
{
    const EXCLHOST_ERROR_INFO info = LastErrorInfo();
    const std::wstring strDetail = info.hrResult == hr ? info.szDetail : L"";
    if (hr == EXCLHOST_E_RECORD_DAMAGED)
    {
        // "<why, with its line> (<path>)": the reason first, so that a cut keeps the path's end.
        const size_t iOpen = strDetail.rfind(L" (");
        if (iOpen == std::wstring::npos || strDetail.back() != L')')
            return strDetail.empty() ? std::wstring(L"the record of what was set is damaged")
                                     : L"the record is damaged: " + strDetail;
        return L"the record " + QuotedPath(strDetail.substr(iOpen + 2, strDetail.size() - iOpen - 3)) +
               L" is damaged: " + strDetail.substr(0, iOpen);
    }
    if (hr == EXCLHOST_E_RECORD_NOT_PROTECTED)
        return L"the record's folder " + QuotedPath(strDetail.empty() ? RecordFolderPath() : strDetail) +
               L" is not protected against other accounts (an administrator removes it; the next set makes it "
               L"again, protected)";
    // A system failure before anything ran: the record's folder is the first
    // thing a set or a reconcile opens.
    const std::wstring strFolder = RecordFolderPath();
    if (FAILED(hr) && !IsOwnCode(hr) && !strFolder.empty() &&
        ::GetFileAttributesW(strFolder.c_str()) == INVALID_FILE_ATTRIBUTES)
        return L"the record's folder " + QuotedPath(strFolder) + L" cannot be reached";
    return std::wstring();
}
