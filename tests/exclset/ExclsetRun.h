#pragma once
// One run of the set tool as the host makes it: a scratch folder with a copy
// of the program and, if given, a connection name file; a firewall stand-in
// state of the run's own; the program started with the token alone as its
// command line, from another current directory.

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Scratch.h"
#include "StandinState.h"

using Standin::Names;

class CExclsetRun
{
public:
    //! strProgramSubdir: a subfolder of the scratch folder for the program copy
    //! (empty: the scratch folder itself); strProgramName: the copy's file name.
    explicit CExclsetRun(const std::wstring& strProgramSubdir = std::wstring(),
                         const std::wstring& strProgramName = L"exclset.exe");

    std::wstring ProgramPath() const { return m_strProgramDir + L"\\" + m_strProgramName; }
    //! The current directory it is started from: not the program's folder.
    std::wstring StartDir() const { return m_scratch.File(L"firewall"); }
    std::wstring NameFilePath() const { return m_strProgramDir + L"\\connect name.dat"; }
    const std::wstring& StatePath() const { return m_strStatePath; }

    void SetState(const Standin::CState& state);
    Standin::CState State() const;
    std::vector<std::wstring> Log() const;
    bool WriteNameFile(const std::string& strBytes) const;

    //! Starts the copy with strCommandLine as its whole command line, waits.
    DWORD Run(const std::wstring& strCommandLine);
    //! Starts without waiting, for tests that must pump messages meanwhile.
    bool Start(const std::wstring& strCommandLine);
    CChildProcess& Child() { return m_child; }

private:
    CScratchDir m_scratch;
    std::wstring m_strProgramDir;
    std::wstring m_strProgramName;
    std::wstring m_strStatePath;
    CScopedEnvironment m_stateVariable;
    CChildProcess m_child;
};
