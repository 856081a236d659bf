#pragma once
// What every command's runner needs besides its own work: the one record of
// why a run failed, the programs' paths, and the library's error details.

#include <windows.h>

#include <string>

#include "ExitStatus.h"
#include "exclhost.h"

//! Why a run did not succeed; status kExitDone when it did. The first
//! failure recorded is the one told: later ones follow from it.
struct CFailure
{
    EExitStatus status = kExitDone;
    HRESULT hr = S_OK;              //!< the code behind it; S_OK when there is none (usage)
    std::wstring strWhat;           //!< what failed, in words, with names already quoted
    std::wstring strConnection;     //!< the name it concerns, when fHasConnection
    bool fHasConnection = false;
    bool fCodeSaid = false;         //!< strWhat says what hr means: only its hex follows it

    bool Ok() const { return status == kExitDone; }
    //! Records the failure unless one is recorded already.
    void Record(EExitStatus statusFailed, HRESULT hrFailed, const std::wstring& strFailed);
    //! The same, for a failure that concerns the connection strName.
    void RecordFor(EExitStatus statusFailed, HRESULT hrFailed, const std::wstring& strFailed,
                   const std::wstring& strName);
};

//! The path given, or the program's file beside exclctl.exe; false with the
//! failure recorded when exclctl's own path cannot be read.
bool ProgramPath(const std::wstring& strGiven, const wchar_t* pszFile, std::wstring* pstrPath, CFailure* pFailure);

//! The library's record of its last call on this thread: the details behind a
//! failure (Win32 error, process, path). Zeroed when there is none.
EXCLHOST_ERROR_INFO LastErrorInfo();
