/*
 * Replaces the in-process server registration of one COM class and puts the former one back, even
 * if the process that changed it has died. Register captures the present state, writes it to the
 * backup file and only then touches the registry. Restore, the destructor and a later run's
 * RestoreFromBackup all work from that file, not from memory. The file is deleted last, so its
 * presence means that a registration may still have to be put back.
 */
#include "StandinRegistration.h"

#include <vector>

#include "LastErrorResult.h"
#include "UniqueHandle.h"
#include "UniqueRegKey.h"

// Backup file, UTF-16LE text, one field a line:
//   user=<name>           who ran it (a per-user registration is that user's)
//   root=PerUser|Machine
//   class=0|1             the CLSID key existed before
//   server=0|1            its InprocServer32 key existed before
//   default=0|1 <type> <text>  the server key's default value existed, its
//                              type (1 REG_SZ, 2 REG_EXPAND_SZ) and its text
//   model=0|1 <type> <text>    the same for its ThreadingModel value
// Written whole before the registry changes; removed once it is put back.

namespace
{
constexpr wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}";
constexpr wchar_t kServerKey[] =
    L"Software\\Classes\\CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}\\InprocServer32";

// A value that didn't exist keeps the defaults, so it still has a valid type to write to the
// backup line.
struct CSavedValue
{
    bool fExisted = false;
    DWORD dwType = REG_SZ; // REG_SZ or REG_EXPAND_SZ, kept unexpanded
    std::wstring strText;
};

// Mirrors the backup file field by field; a new field needs a change in WriteBackup and in
// ReadBackup, including its line count.
struct CSavedRegistration
{
    std::wstring strUser;
    ERegistrationRoot root = ERegistrationRoot::PerUser;
    bool fClassExisted = false;
    bool fServerExisted = false;
    CSavedValue defaultValue;
    CSavedValue modelValue;
};

std::wstring CurrentUser()
{
    wchar_t sz[257];
    DWORD cch = ARRAYSIZE(sz);
    return ::GetUserNameW(sz, &cch) ? std::wstring(sz) : std::wstring(L"?");
}

HKEY RootKey(ERegistrationRoot root)
{
    return root == ERegistrationRoot::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// A missing key is an answer and not an error: the result is false with *phr S_OK. Other failures
// also return false, so the caller has to look at *phr before it trusts the result.
bool KeyExists(HKEY hRoot, const wchar_t* pszKey, HRESULT* phr)
{
    CUniqueRegKey key;
    const LSTATUS ls = ::RegOpenKeyExW(hRoot, pszKey, 0, KEY_READ, key.Put());
    *phr = ls == ERROR_FILE_NOT_FOUND ? S_OK : Win32StatusResult(ls);
    return ls == ERROR_SUCCESS;
}

HRESULT ReadValue(HKEY hRoot, const wchar_t* pszName, CSavedValue* pValue)
{
    // RRF_NOEXPAND keeps a text such as "%SystemRoot%\\x.dll" as it is stored; expanded, it would
    // be put back as a different value. Any other type makes the read fail, which stops Register
    // before it changes anything.
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD cb = 0;
    LSTATUS ls = ::RegGetValueW(hRoot, kServerKey, pszName, kFlags, nullptr, nullptr, &cb);
    if (ls == ERROR_FILE_NOT_FOUND)
    {
        *pValue = CSavedValue();
        return S_OK;
    }
    if (ls != ERROR_SUCCESS)
        return Win32StatusResult(ls);
    // One more character than the reported size, so the buffer is never empty.
    std::vector<wchar_t> buffer(cb / sizeof(wchar_t) + 1);
    cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    ls = ::RegGetValueW(hRoot, kServerKey, pszName, kFlags, &pValue->dwType, buffer.data(), &cb);
    if (ls != ERROR_SUCCESS)
        return Win32StatusResult(ls);
    pValue->fExisted = true;
    pValue->strText = buffer.data();
    return S_OK;
}

// Makes the value match the saved state, which includes deleting it when it didn't exist. A value
// that is already gone counts as done, so a restore can be repeated.
HRESULT WriteValue(HKEY hRoot, const wchar_t* pszName, const CSavedValue& value)
{
    if (!value.fExisted)
    {
        const LSTATUS ls = ::RegDeleteKeyValueW(hRoot, kServerKey, pszName);
        return ls == ERROR_FILE_NOT_FOUND ? S_OK : Win32StatusResult(ls);
    }
    // The registry stores the terminating null as part of a string, so it is counted in the size.
    const DWORD cb = static_cast<DWORD>((value.strText.size() + 1) * sizeof(wchar_t));
    return Win32StatusResult(
        ::RegSetKeyValueW(hRoot, kServerKey, pszName, value.dwType, value.strText.c_str(), cb));
}

// Only reads. Without a server key there are no values to read, and both saved values stay marked
// as absent.
HRESULT Capture(ERegistrationRoot root, CSavedRegistration* pSaved)
{
    const HKEY hRoot = RootKey(root);
    HRESULT hr = S_OK;
    pSaved->strUser = CurrentUser();
    pSaved->root = root;
    pSaved->fClassExisted = KeyExists(hRoot, kClassKey, &hr);
    if (FAILED(hr))
        return hr;
    pSaved->fServerExisted = KeyExists(hRoot, kServerKey, &hr);
    if (FAILED(hr))
        return hr;
    if (!pSaved->fServerExisted)
        return S_OK;
    hr = ReadValue(hRoot, nullptr, &pSaved->defaultValue);
    if (SUCCEEDED(hr))
        hr = ReadValue(hRoot, L"ThreadingModel", &pSaved->modelValue);
    return hr;
}

HRESULT PutBack(const CSavedRegistration& saved)
{
    const HKEY hRoot = RootKey(saved.root);
    // The key was there before, so it stays, and only the two values that Register writes are set
    // back; its other contents aren't touched.
    if (saved.fServerExisted)
    {
        HRESULT hr = WriteValue(hRoot, nullptr, saved.defaultValue);
        // Tried even if the default value failed, to put back as much as possible; the first
        // failure is the one returned.
        const HRESULT hrModel = WriteValue(hRoot, L"ThreadingModel", saved.modelValue);
        return FAILED(hr) ? hr : hrModel;
    }
    // The server key goes first because RegDeleteKeyW doesn't delete a key that has subkeys. A key
    // that is not found is fine, since Register may have failed before creating it.
    LSTATUS ls = ::RegDeleteKeyW(hRoot, kServerKey);
    if (ls != ERROR_SUCCESS && ls != ERROR_FILE_NOT_FOUND)
        return Win32StatusResult(ls);
    if (!saved.fClassExisted)
    {
        ls = ::RegDeleteKeyW(hRoot, kClassKey);
        if (ls != ERROR_SUCCESS && ls != ERROR_FILE_NOT_FOUND)
            return Win32StatusResult(ls);
    }
    return S_OK;
}

// An existing REG_EXPAND_SZ default gives "default=1 2 <text>", an absent value "default=0 1 "
// with nothing after the last blank. ParseValue relies on this exact spacing.
std::wstring ValueLine(const wchar_t* pszField, const CSavedValue& value)
{
    return std::wstring(pszField) + L"=" + (value.fExisted ? L"1 " : L"0 ") + std::to_wstring(value.dwType) + L" " +
           value.strText + L"\n";
}

HRESULT WriteBackup(const std::wstring& strPath, const CSavedRegistration& saved)
{
    const std::wstring strText =
        L"user=" + saved.strUser + L"\n" + L"root=" + RootName(saved.root) + L"\n" + L"class=" +
        (saved.fClassExisted ? L"1" : L"0") + L"\n" + L"server=" + (saved.fServerExisted ? L"1" : L"0") + L"\n" +
        ValueLine(L"default", saved.defaultValue) + ValueLine(L"model", saved.modelValue);
    // Written beside the target under another name; the inner scope closes the file before it is
    // moved.
    const std::wstring strTemp = strPath + L".new";
    {
        CUniqueFileHandle hFile(::CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!hFile)
            return LastErrorResult();
        const DWORD cb = static_cast<DWORD>(strText.size() * sizeof(wchar_t));
        DWORD cbWritten = 0;
        if (!::WriteFile(hFile.Get(), strText.data(), cb, &cbWritten, nullptr) || cbWritten != cb)
            return LastErrorResult();
    }
    // Whole or not at all: a half-written backup would put back the wrong values.
    if (!::MoveFileExW(strTemp.c_str(), strPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastErrorResult();
    return S_OK;
}

// Characters after the flag are not looked at, because ParseValue uses this for the start of its
// longer lines.
bool ParseFlag(const std::wstring& strLine, const wchar_t* pszField, bool* pf)
{
    const std::wstring strPrefix = std::wstring(pszField) + L"=";
    if (strLine.compare(0, strPrefix.size(), strPrefix) != 0 || strLine.size() < strPrefix.size() + 1)
        return false;
    const wchar_t ch = strLine[strPrefix.size()];
    if (ch != L'0' && ch != L'1')
        return false;
    *pf = ch == L'1';
    return true;
}

bool ParseValue(const std::wstring& strLine, const wchar_t* pszField, CSavedValue* pValue)
{
    if (!ParseFlag(strLine, pszField, &pValue->fExisted))
        return false;
    // Skips the name, the '=' and the flag. For "default=1 2 abc" this is 9, the first blank; the
    // type is at 10, the second blank at 11 and the text starts at 12.
    const size_t ichType = wcslen(pszField) + 2;
    if (strLine.size() < ichType + 3 || strLine[ichType] != L' ' || strLine[ichType + 2] != L' ')
        return false;
    if (strLine[ichType + 1] == L'1')
        pValue->dwType = REG_SZ;
    else if (strLine[ichType + 1] == L'2')
        pValue->dwType = REG_EXPAND_SZ;
    else
        return false;
    pValue->strText = strLine.substr(ichType + 3);
    return true;
}

HRESULT ReadBackup(const std::wstring& strPath, CSavedRegistration* pSaved)
{
    CUniqueFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return LastErrorResult();
    LARGE_INTEGER size{};
    // The size limit bounds the allocation below, and an odd byte count can't be UTF-16 text.
    if (!::GetFileSizeEx(hFile.Get(), &size) || size.QuadPart > 65536 || size.QuadPart % sizeof(wchar_t) != 0)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    std::wstring strText(static_cast<size_t>(size.QuadPart) / sizeof(wchar_t), L'\0');
    DWORD cbRead = 0;
    if (!::ReadFile(hFile.Get(), &strText[0], static_cast<DWORD>(size.QuadPart), &cbRead, nullptr) ||
        cbRead != size.QuadPart)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    std::vector<std::wstring> lines;
    size_t ichStart = 0;
    for (size_t ich = 0; ich < strText.size(); ++ich)
    {
        if (strText[ich] == L'\n')
        {
            lines.push_back(strText.substr(ichStart, ich - ichStart));
            ichStart = ich + 1;
        }
    }
    // ichStart equals the size only if the last line ended with '\n', so a text cut off in its
    // last line is refused.
    if (lines.size() != 6 || ichStart != strText.size() || lines[0].compare(0, 5, L"user=") != 0)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    pSaved->strUser = lines[0].substr(5);
    // From here the indexes are one lower than the line's place in the file: root is 0 and model
    // is 4.
    lines.erase(lines.begin());
    if (lines[0] == L"root=PerUser")
        pSaved->root = ERegistrationRoot::PerUser;
    else if (lines[0] == L"root=Machine")
        pSaved->root = ERegistrationRoot::Machine;
    else
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    if (!ParseFlag(lines[1], L"class", &pSaved->fClassExisted) ||
        !ParseFlag(lines[2], L"server", &pSaved->fServerExisted) ||
        !ParseValue(lines[3], L"default", &pSaved->defaultValue) ||
        !ParseValue(lines[4], L"model", &pSaved->modelValue))
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    return S_OK;
}
} // namespace

const wchar_t* RootName(ERegistrationRoot root)
{
    return root == ERegistrationRoot::PerUser ? L"PerUser" : L"Machine";
}

CStandinRegistration::CStandinRegistration(const std::wstring& strBackupPath) : m_strBackupPath(strBackupPath) {}

CStandinRegistration::~CStandinRegistration()
{
    // A failure was reported by the caller's own Restore; here only the
    // forgotten case is covered, and the backup file stays for the next start.
    if (m_fRegistered)
        Restore();
}

// The backup path must hold no unrestored backup, because WriteBackup replaces the file and the
// older state would be lost. After a failure in the registry writes the object still counts as
// registered, and the caller has to call Restore.
HRESULT CStandinRegistration::Register(ERegistrationRoot root, const std::wstring& strDllPath)
{
    if (m_fRegistered)
        return E_UNEXPECTED;
    CSavedRegistration saved;
    HRESULT hr = Capture(root, &saved);
    if (FAILED(hr))
        return hr;
    hr = WriteBackup(m_strBackupPath, saved);
    if (FAILED(hr))
        return hr;
    // From here on the registry may change: whatever happens, Restore puts back.
    m_fRegistered = true;
    const HKEY hRoot = RootKey(root);
    // RegSetKeyValueW creates the class and server keys if they are missing, which is why their
    // earlier existence was saved.
    hr = WriteValue(hRoot, nullptr, CSavedValue{true, REG_SZ, strDllPath});
    if (SUCCEEDED(hr))
        hr = WriteValue(hRoot, L"ThreadingModel", CSavedValue{true, REG_SZ, L"Both"});
    return hr;
}

HRESULT CStandinRegistration::Restore()
{
    if (!m_fRegistered)
        return S_FALSE;
    const HRESULT hr = RestoreFromBackup(m_strBackupPath);
    // After a failure the flag stays set, so Restore can be called again and the destructor makes
    // one more attempt.
    if (SUCCEEDED(hr))
        m_fRegistered = false;
    return hr;
}

// Returns S_OK when a registration was put back and S_FALSE when there was no backup. It needs no
// object, so a new run can undo what an earlier one left.
HRESULT CStandinRegistration::RestoreFromBackup(const std::wstring& strBackupPath)
{
    if (::GetFileAttributesW(strBackupPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return S_FALSE;
    CSavedRegistration saved;
    HRESULT hr = ReadBackup(strBackupPath, &saved);
    // Another user's HKEY_CURRENT_USER is not this one's: only that user can
    // put a per-user registration back.
    if (SUCCEEDED(hr) && saved.root == ERegistrationRoot::PerUser && saved.strUser != CurrentUser())
        hr = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    if (SUCCEEDED(hr))
        hr = PutBack(saved);
    if (FAILED(hr))
        return hr;
    // Only after the registry is back; deleted earlier, a failure in PutBack would leave nothing
    // to restore from.
    if (!::DeleteFileW(strBackupPath.c_str()))
        return LastErrorResult();
    return S_OK;
}
