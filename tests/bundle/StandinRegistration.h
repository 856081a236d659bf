#pragma once
// The stand-in put in place of the firewall policy class for one run of the
// bundle, and everything it replaced put back afterwards. What was there is
// written to a backup file before anything changes, so that a run that was
// killed half-way is undone by the next start (or by hand, see README.txt).

#include <windows.h>

#include <string>

enum class ERegistrationRoot
{
    //! HKCU\Software\Classes: this user only; what an unelevated run uses.
    PerUser,
    //! HKLM\Software\Classes: the whole machine (under Wine: the prefix).
    Machine,
};

const wchar_t* RootName(ERegistrationRoot root);

class CStandinRegistration
{
public:
    //! strBackupPath: where what was there is kept while the stand-in is in place.
    explicit CStandinRegistration(const std::wstring& strBackupPath);
    ~CStandinRegistration();
    CStandinRegistration(const CStandinRegistration&) = delete;
    CStandinRegistration& operator=(const CStandinRegistration&) = delete;

    //! Saves what is registered under root (backup file first), then
    //! registers strDllPath there, ThreadingModel Both.
    HRESULT Register(ERegistrationRoot root, const std::wstring& strDllPath);
    //! Puts back what Register replaced and removes the backup file.
    HRESULT Restore();
    bool IsRegistered() const { return m_fRegistered; }

    //! Undoes what a killed run left, as its backup file says; S_FALSE when
    //! there is no backup file.
    static HRESULT RestoreFromBackup(const std::wstring& strBackupPath);

private:
    std::wstring m_strBackupPath;
    bool m_fRegistered = false;
};
