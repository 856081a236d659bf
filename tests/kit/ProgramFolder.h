#pragma once
// A test's own folder with copies of the programs it starts and a firewall
// stand-in state that every child inherits: the one setup behind the set
// tool's runs (CExclsetRun), the query server's (CProbeRun) and a host's
// installation (CHostFolder). The state sits in a subfolder of its own, so
// that no program finds it beside itself.

#include <windows.h>

#include <string>
#include <vector>

#include "Scratch.h"
#include "StandinScratch.h"

class CProgramFolder
{
public:
    //! EStandinMode::Memory: the stand-in loads its state once and logs nothing (fast).
    explicit CProgramFolder(EStandinMode mode = EStandinMode::File);
    CProgramFolder(const CProgramFolder&) = delete;
    CProgramFolder& operator=(const CProgramFolder&) = delete;

    //! A copy of the program at strFrom (a path of TestPaths.h) under strName
    //! (empty: its own name) in strSubdir (made here; empty: the folder
    //! itself): its full path. A copy that fails fails the test, not fatally.
    std::wstring AddProgram(const std::wstring& strFrom, const std::wstring& strName = std::wstring(),
                            const std::wstring& strSubdir = std::wstring()) const;

    const CScratchDir& Scratch() const { return m_scratch; }
    std::wstring File(const std::wstring& strName) const { return m_scratch.File(strName); }
    //! The folder of the state file: no program's folder.
    std::wstring StateDir() const { return m_scratch.File(kStateDir); }

    const CStandinScratch& Standin() const { return m_standin; }
    void SetState(const Standin::CState& state) const { m_standin.SetState(state); }
    Standin::CState State() const { return m_standin.State(); }
    std::vector<std::wstring> Log() const { return m_standin.Log(); }

private:
    static constexpr wchar_t kStateDir[] = L"firewall";

    static std::wstring MakeStateFile(const CScratchDir& scratch);

    CScratchDir m_scratch;
    CStandinScratch m_standin; // after m_scratch: its file is in there
};
