#pragma once
// A host's installation for one test: a CProgramFolder with copies of
// exclset, exclprobe and exclctl (or fakes in their place), and a firewall
// stand-in state of its own that every child inherits.

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Contract.h"
#include "ProgramFolder.h"
#include "TextUtf8.h" // Utf8, for the tests that compare program output

class CHostFolder
{
public:
    CHostFolder();

    const std::wstring& Exclset() const { return m_strExclset; }
    const std::wstring& Exclprobe() const { return m_strExclprobe; }
    const std::wstring& Exclctl() const { return m_strExclctl; }
    std::wstring NameFile() const { return m_folder.File(Contract::kNameFileName); }
    const CScratchDir& Scratch() const { return m_folder.Scratch(); }
    const CStandinScratch& Standin() const { return m_folder.Standin(); }

    //! Public and private current, the domain profile not; each list as
    //! given. The log cleared, so that it shows only what runs after.
    void SetLists(const std::vector<std::wstring>& pub, const std::vector<std::wstring>& priv,
                  const std::vector<std::wstring>& domain) const;
    //! The names in a profile's list (strings only).
    std::vector<std::wstring> Names(long lProfile) const;
    //! How many processes run this folder's exclset.exe now, whoever started them.
    size_t RunningExclsets() const;
    //! How many processes run the program at strImage now.
    size_t RunningFrom(const std::wstring& strImage) const;

    //! The record of what was set, this folder's own (the library makes it).
    std::wstring RecordFile() const { return m_folder.File(L"record\\adapter-record.txt"); }

private:
    CProgramFolder m_folder;
    //! The record's folder for this host and its children: the machine's is
    //! shared by every test that runs at the same time.
    CScopedEnvironment m_recordDir;
    std::wstring m_strExclset;
    std::wstring m_strExclprobe;
    std::wstring m_strExclctl;
};

//! A child's exit status and what it wrote to stdout and stderr.
struct CCaptured
{
    DWORD dwExit = kNoExit;
    std::string strOut; //!< line ends as LF: each CR LF written is read as LF
    std::string strErr;
    bool fCrLf = true;  //!< every line end on either stream was CR LF
};

//! Runs strImage with the command line "exclctl <strArgs>", standard output
//! and error to pipes, and waits: what no host does, a program's own output.
CCaptured RunCaptured(const std::wstring& strImage, const std::wstring& strArgs);

//! The full path of this test program, the image of its in-process fake servers.
std::wstring OwnImage();
