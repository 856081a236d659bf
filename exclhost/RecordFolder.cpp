#include "RecordFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include "ErrorInfo.h"
#include "LastErrorResult.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"
#include "UniqueRegKey.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace RecordFolder
{
const wchar_t kSecurityDescriptor[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

namespace
{
constexpr wchar_t kTestFolderVariable[] = L"EXCLFW_RECORD_DIR";
constexpr wchar_t kProductFolder[] = L"\\exclfw";
constexpr wchar_t kRecordFolder[] = L"\\record";
constexpr wchar_t kFileName[] = L"\\adapter-record.txt";
constexpr wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr wchar_t kProgramFilesValue[] = L"ProgramFilesDir";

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

HRESULT Make(const std::wstring& strFolder, SECURITY_ATTRIBUTES* pSa)
{
    if (!::CreateDirectoryW(strFolder.c_str(), pSa) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return LastErrorResult();
    return S_OK;
}

HRESULT MakeProtected(const std::wstring& strFolder)
{
    CUniqueLocalSecurityDescriptor pSd;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kSecurityDescriptor, SDDL_REVISION_1, pSd.Put(),
                                                                nullptr))
        return LastErrorResult();
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd.Get(), FALSE};
    return Make(strFolder, &sa);
}

// S_OK when strFolder itself (never what a link there points to) is no
// reparse point and IsProtected(pCaller); S_FALSE when it is not so.
HRESULT IsFolderProtected(const std::wstring& strFolder, PSID pCaller)
{
    // The folder's own entry: a junction or link is opened, not followed.
    const CUniqueFileHandle hFolder(::CreateFileW(
        strFolder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!hFolder)
        return LastErrorResult();
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(hFolder.Get(), &info))
        return LastErrorResult();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return S_FALSE;
    CUniqueLocalSecurityDescriptor pSd;
    const DWORD dwError =
        ::GetSecurityInfo(hFolder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, nullptr, nullptr, pSd.Put());
    if (dwError != ERROR_SUCCESS)
        return Win32ErrorResult(dwError);
    return IsProtected(pSd.Get(), pCaller) ? S_OK : S_FALSE;
}

// The folder where versions before this one kept the record. Read from the
// environment as they read it: whatever it names is used only when an
// administrator made it (MoveLegacyRecord).
HRESULT LegacyFolder(std::wstring* pstrFolder)
{
    std::wstring strFolder;
    const HRESULT hr = Variable(L"ProgramData", &strFolder);
    if (hr == S_OK)
        *pstrFolder = strFolder + kProductFolder;
    return hr;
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
    alignas(TOKEN_USER) BYTE abUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    HRESULT hr = CallerUser(abUser, sizeof(abUser));
    if (FAILED(hr))
        return hr;
    hr = IsFolderProtected(strFolder, reinterpret_cast<TOKEN_USER*>(abUser)->User.Sid);
    if (hr == S_FALSE)
    {
        ErrorInfo::Record(EXCLHOST_E_RECORD_NOT_PROTECTED, 0, 0, strFolder.c_str());
        return EXCLHOST_E_RECORD_NOT_PROTECTED;
    }
    return hr;
}

HRESULT DefaultPath(std::wstring* pstrFolder)
{
    CUniqueRegKey key;
    // The 64-bit view, whatever this process is: the record is the machine's.
    LSTATUS lStatus = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                                      key.Put());
    if (lStatus != ERROR_SUCCESS)
        return Win32StatusResult(lStatus);
    std::wstring str(MAX_PATH, L'\0');
    for (;;)
    {
        DWORD cb = static_cast<DWORD>(str.size() * sizeof(wchar_t));
        // REG_SZ only: an expandable value would be expanded from the environment.
        lStatus = ::RegGetValueW(key.Get(), nullptr, kProgramFilesValue, RRF_RT_REG_SZ, nullptr, &str[0], &cb);
        if (lStatus == ERROR_MORE_DATA)
        {
            str.resize(cb / sizeof(wchar_t) + 1);
            continue;
        }
        if (lStatus != ERROR_SUCCESS)
            return Win32StatusResult(lStatus);
        str.resize(cb / sizeof(wchar_t));
        break;
    }
    while (!str.empty() && (str.back() == L'\0' || str.back() == L'\\'))
        str.pop_back();
    // A value that names no absolute folder is no place for the record.
    if (str.size() < 3 || str[1] != L':' || str[2] != L'\\')
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    *pstrFolder = str + kProductFolder + kRecordFolder;
    return S_OK;
}

std::wstring RecordIn(const std::wstring& strFolder)
{
    return strFolder + kFileName;
}

HRESULT MoveLegacyRecord(const std::wstring& strLegacyFolder, const std::wstring& strFolder)
{
    const std::wstring strOld = RecordIn(strLegacyFolder);
    const std::wstring strNew = RecordIn(strFolder);
    if (::GetFileAttributesW(strNew.c_str()) != INVALID_FILE_ATTRIBUTES ||
        ::GetFileAttributesW(strOld.c_str()) == INVALID_FILE_ATTRIBUTES)
        return S_FALSE;
    // Only SYSTEM or the administrators may have made the old folder: the
    // account that sets now counts for nothing here, since a process of
    // its own, unelevated, could have made one.
    HRESULT hr = IsFolderProtected(strLegacyFolder, nullptr);
    if (hr != S_OK)
        return FAILED(hr) && Win32ErrorOf(hr) != ERROR_FILE_NOT_FOUND && Win32ErrorOf(hr) != ERROR_PATH_NOT_FOUND
                   ? hr
                   : S_FALSE;
    wchar_t szTemp[MAX_PATH] = {};
    if (!::GetTempFileNameW(strFolder.c_str(), L"mig", 0, szTemp))
        return LastErrorResult();
    // A copy, not a move: a file moved keeps its old DACL; a new one takes
    // the folder's.
    if (!::CopyFileW(strOld.c_str(), szTemp, FALSE))
    {
        hr = LastErrorResult();
        ::DeleteFileW(szTemp); // best effort; the copy's failure is the one that matters
        return hr;
    }
    // Not over a record: another host may have moved it, or saved one, since.
    if (!::MoveFileExW(szTemp, strNew.c_str(), MOVEFILE_WRITE_THROUGH))
    {
        const DWORD dwError = ::GetLastError();
        ::DeleteFileW(szTemp); // best effort, as above
        return dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS ? S_FALSE : Win32ErrorResult(dwError);
    }
    // The record is in its new place either way; an old file left behind is
    // never read again while the new one exists.
    ::DeleteFileW(strOld.c_str());
    return S_OK;
}

HRESULT Get(std::wstring* pstrFolder)
{
    std::wstring strFolder;
    HRESULT hr = Variable(kTestFolderVariable, &strFolder);
    if (FAILED(hr))
        return hr;
    const bool fMachine = hr == S_FALSE;
    if (fMachine)
    {
        hr = DefaultPath(&strFolder);
        if (FAILED(hr))
            return hr;
        // "<Program Files>\exclfw" as Program Files' DACL gives it; only
        // an administrator can make it there.
        hr = Make(strFolder.substr(0, strFolder.size() - wcslen(kRecordFolder)), nullptr);
        if (FAILED(hr))
            return hr;
    }
    hr = MakeProtected(strFolder);
    if (SUCCEEDED(hr))
        hr = CheckProtected(strFolder);
    if (SUCCEEDED(hr) && fMachine)
    {
        std::wstring strLegacy;
        if (LegacyFolder(&strLegacy) == S_OK)
        {
            // Before the record is first used here, so that an upgrade forgets no exclusion.
            hr = MoveLegacyRecord(strLegacy, strFolder);
        }
    }
    if (SUCCEEDED(hr))
        *pstrFolder = std::move(strFolder);
    return hr;
}

HRESULT RecordPath(std::wstring* pstrPath)
{
    std::wstring strFolder;
    const HRESULT hr = Get(&strFolder);
    if (SUCCEEDED(hr))
        *pstrPath = RecordIn(strFolder);
    return hr;
}
namespace
{
// A file that is gone already is as good as deleted.
HRESULT DeleteIfThere(const std::wstring& strFile)
{
    if (::DeleteFileW(strFile.c_str()))
        return S_OK;
    const DWORD dwError = ::GetLastError();
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? S_OK : Win32ErrorResult(dwError);
}

// Every file of strFolder whose name matches pszPattern, deleted; the first failure kept.
HRESULT DeleteMatching(const std::wstring& strFolder, const wchar_t* pszPattern)
{
    WIN32_FIND_DATAW data = {};
    const HANDLE hFind = ::FindFirstFileW((strFolder + pszPattern).c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? S_OK : Win32ErrorResult(dwError);
    }
    HRESULT hrFirst = S_OK;
    do
    {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const HRESULT hr = DeleteIfThere(strFolder + L"\\" + data.cFileName);
        if (FAILED(hr) && SUCCEEDED(hrFirst))
            hrFirst = hr;
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind); // a failed close of a search leaves nothing to undo
    return hrFirst;
}

HRESULT RemoveIfEmpty(const std::wstring& strFolder)
{
    if (::RemoveDirectoryW(strFolder.c_str()))
        return S_OK;
    const DWORD dwError = ::GetLastError();
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? S_OK : Win32ErrorResult(dwError);
}

// What an older version left in its folder, where the library would have
// read it (an administrator's folder): its files, then the folder if empty.
void RemoveLegacyFolder()
{
    std::wstring strLegacy;
    if (LegacyFolder(&strLegacy) != S_OK || IsFolderProtected(strLegacy, nullptr) != S_OK)
        return;
    const std::wstring strRecord = RecordIn(strLegacy);
    // Best effort, each: what cannot go stays, and is never read while a record is in the new place.
    DeleteIfThere(strRecord);
    DeleteIfThere(strRecord + L".lock");
    DeleteIfThere(strRecord + L".new");
    RemoveIfEmpty(strLegacy);
}
} // namespace

HRESULT RemoveRecordFiles(const std::wstring& strFolder)
{
    const std::wstring strRecord = RecordIn(strFolder);
    HRESULT hr = DeleteIfThere(strRecord);
    const HRESULT hrNew = DeleteIfThere(strRecord + L".new");
    const HRESULT hrDamaged = DeleteMatching(strFolder, (std::wstring(kFileName) + L".damaged-*").c_str());
    const HRESULT hrMoved = DeleteMatching(strFolder, L"\\mig*.tmp");
    for (const HRESULT hrMore : {hrNew, hrDamaged, hrMoved})
        hr = SUCCEEDED(hr) ? hrMore : hr;
    return hr;
}

HRESULT RemoveFolder(const std::wstring& strFolder)
{
    std::wstring strTest;
    HRESULT hr = Variable(kTestFolderVariable, &strTest);
    if (FAILED(hr))
        return hr;
    const bool fMachine = hr == S_FALSE;
    hr = DeleteIfThere(RecordIn(strFolder) + L".lock");
    if (SUCCEEDED(hr))
        hr = RemoveIfEmpty(strFolder);
    if (SUCCEEDED(hr) && fMachine)
    {
        // Best effort: an install folder that holds bin\ keeps it, and the
        // installer removes it with the program files.
        const size_t cchRecord = wcslen(kRecordFolder);
        if (strFolder.size() > cchRecord)
            RemoveIfEmpty(strFolder.substr(0, strFolder.size() - cchRecord));
        RemoveLegacyFolder();
    }
    return hr;
}
} // namespace RecordFolder
} // namespace ExclHostImpl
