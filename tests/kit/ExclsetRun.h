#pragma once
// One run of the set tool in a test's own folder (a CProgramFolder with a copy
// of the program and a stand-in state of the run's own), and the set made as the
// host makes it, through the host library (ExclHostSetFirewall: the name file
// written, the token alone, the exit status read). For what no host does (a
// name file the library refuses to write, another command line, a start from
// another current directory), the raw helpers below write the file and start
// the program by hand.

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Contract.h"
#include "ProgramFolder.h"
#include "UniqueHandle.h"

using Standin::Names;

class CExclsetRun
{
public:
    //! strProgramSubdir: a subfolder of the scratch folder for the program copy
    //! (empty: the scratch folder itself); strProgramName: the copy's file name.
    explicit CExclsetRun(const std::wstring& strProgramSubdir = std::wstring(),
                         const std::wstring& strProgramName = L"exclset.exe");
    ~CExclsetRun();
    CExclsetRun(const CExclsetRun&) = delete;
    CExclsetRun& operator=(const CExclsetRun&) = delete;

    const std::wstring& ProgramPath() const { return m_strProgramPath; }
    //! The current directory of the raw starts: not the program's folder.
    std::wstring StartDir() const { return m_folder.StateDir(); }
    std::wstring NameFilePath() const;
    const CStandinScratch& Standin() const { return m_folder.Standin(); }
    void SetState(const Standin::CState& state) const { m_folder.SetState(state); }
    Standin::CState State() const { return m_folder.State(); }
    std::vector<std::wstring> Log() const { return m_folder.Log(); }

    //! ExclHostSetFirewall on the copy: exclset's exit code (kNoExit when it
    //! did not run, STILL_ACTIVE when it did not end); the library's result in
    //! *phr if given.
    DWORD Set(const std::wstring& strName, bool fFirewallOn, HRESULT* phr = nullptr);
    //! The same set on a thread of its own, for a test whose thread must serve
    //! windows meanwhile (CTraceViewer::PumpUntil(SetThread(), ...)).
    bool StartSet(const std::wstring& strName, bool fFirewallOn);
    HANDLE SetThread() const { return m_hSetThread.Get(); }
    //! Waits for StartSet's set; as Set.
    DWORD FinishSet(HRESULT* phr = nullptr);

    //! Raw: these bytes as the name file, where the library writes only names it accepts.
    bool WriteNameFile(const std::string& strBytes) const;
    //! Raw: starts the copy with strCommandLine as its whole command line from
    //! StartDir(), and waits (kNoExit when it cannot start or does not end).
    DWORD Run(const std::wstring& strCommandLine);
    //! Raw: starts without waiting.
    bool Start(const std::wstring& strCommandLine);
    CChildProcess& Child() { return m_child; }

private:
    static DWORD WINAPI SetThreadMain(LPVOID pv);

    CProgramFolder m_folder;
    std::wstring m_strProgramPath;
    CChildProcess m_child;
    // StartSet's set and its outcome.
    std::wstring m_strSetName;
    bool m_fSetOn = false;
    HRESULT m_hrSet = E_PENDING;
    DWORD m_dwSetExit = kNoExit;
    CUniqueHandle m_hSetThread;
};
