#pragma once
// A lock that is a file open without sharing: every other open that asks for
// data access fails with a sharing violation while any handle of it is left,
// and a holder that dies lets go with its process. Where the file lives
// decides who can hold it: only accounts that can open it at all.

#include <windows.h>

#include <algorithm>
#include <string>

#include "LastErrorResult.h"
#include "UniqueHandle.h"

namespace ExclFw
{
class CFileLock
{
public:
    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    //! Opens strPath (made when missing, with pSecurity's descriptor when
    //! given) for dwAccess, which must include a data right (an open for
    //! attributes alone passes the sharing check), without sharing, trying
    //! again while another holder has it. S_OK once held;
    //! HRESULT_FROM_WIN32(ERROR_TIMEOUT), with nothing held, when another
    //! holder kept it for dwTimeoutMs; else the open's failure.
    HRESULT Acquire(const std::wstring& strPath, DWORD dwAccess, SECURITY_ATTRIBUTES* pSecurity, DWORD dwTimeoutMs)
    {
        const ULONGLONG ullStart = ::GetTickCount64();
        for (;;)
        {
            m_hFile.Reset(::CreateFileW(strPath.c_str(), dwAccess, 0, pSecurity, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
            if (m_hFile)
                return S_OK;
            if (::GetLastError() != ERROR_SHARING_VIOLATION)
                return LastErrorResult();
            const ULONGLONG ullWaited = ::GetTickCount64() - ullStart;
            if (ullWaited >= dwTimeoutMs)
                return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
            // The platform has no wait for a file to be closed: the open is
            // tried again at this pace.
            ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kRetryMs, dwTimeoutMs - ullWaited)));
        }
    }

    //! The open file, for a program that is to hold the lock too.
    HANDLE Handle() const { return m_hFile.Get(); }
    bool IsHeld() const { return m_hFile.IsValid(); }
    //! Lets go before the holder goes away (which lets go too).
    void Release() { m_hFile.Reset(); }

private:
    static constexpr DWORD kRetryMs = 20;
    CUniqueFileHandle m_hFile;
};
} // namespace ExclFw
