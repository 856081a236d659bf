#include "ServerIdentity.h"

#include <vector>

#include "ProgramPath.h"
#include "UniqueHandle.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
// The longest path QueryFullProcessImageNameW can give.
constexpr DWORD kMaxImageChars = 32768;

HRESULT ReadImage(HANDLE hProcess, std::wstring* pstrImage, DWORD* pdwWin32Error)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        DWORD cch = static_cast<DWORD>(buffer.size());
        if (::QueryFullProcessImageNameW(hProcess, 0, buffer.data(), &cch))
        {
            pstrImage->assign(buffer.data(), cch);
            return S_OK;
        }
        const DWORD dwError = ::GetLastError();
        if (dwError != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= kMaxImageChars)
        {
            *pdwWin32Error = dwError;
            return EXCLHOST_E_SERVER_NOT_TRUSTED;
        }
        buffer.resize(kMaxImageChars);
    }
}

//! The TOKEN_USER of a process's primary token, in a buffer of its own.
HRESULT ReadTokenUser(HANDLE hProcess, std::vector<BYTE>* pBuffer, DWORD* pdwWin32Error)
{
    CUniqueHandle hToken;
    if (!::OpenProcessToken(hProcess, TOKEN_QUERY, hToken.Put()))
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    }
    DWORD cb = 0;
    // Asked for its size first: this call fails by design.
    ::GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cb);
    if (cb == 0)
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    }
    pBuffer->resize(cb);
    if (!::GetTokenInformation(hToken.Get(), TokenUser, pBuffer->data(), cb, &cb))
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    }
    return S_OK;
}

PSID SidOf(std::vector<BYTE>& tokenUser)
{
    return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

// The host's own user, or the local system (a service that started the
// server for every user of the machine). A token that cannot be read proves
// nothing, so it refuses as a foreign account does.
HRESULT CheckAccount(HANDLE hServer, DWORD* pdwWin32Error)
{
    std::vector<BYTE> server;
    HRESULT hr = ReadTokenUser(hServer, &server, pdwWin32Error);
    if (FAILED(hr))
        return hr;
    if (::IsWellKnownSid(SidOf(server), WinLocalSystemSid))
        return S_OK;
    std::vector<BYTE> own;
    hr = ReadTokenUser(::GetCurrentProcess(), &own, pdwWin32Error);
    if (FAILED(hr))
        return hr;
    return ::EqualSid(SidOf(server), SidOf(own)) ? S_OK : EXCLHOST_E_SERVER_NOT_TRUSTED;
}
} // namespace

namespace ServerIdentity
{
HRESULT Check(HANDLE hPipe, const std::wstring& strTrustedImage, CServerIdentity* pIdentity,
              DWORD* pdwWin32Error)
{
    *pIdentity = CServerIdentity();
    *pdwWin32Error = 0;
    if (!::GetNamedPipeServerProcessId(hPipe, &pIdentity->dwProcessId))
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    }
    const CUniqueHandle hServer(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pIdentity->dwProcessId));
    if (!hServer)
    {
        *pdwWin32Error = ::GetLastError();
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    }
    HRESULT hr = ReadImage(hServer.Get(), &pIdentity->strImage, pdwWin32Error);
    if (FAILED(hr))
        return hr;
    // Without a path the host has named no program it trusts.
    if (strTrustedImage.empty() ||
        ProgramPath::Canonical(pIdentity->strImage) != ProgramPath::Canonical(strTrustedImage))
        return EXCLHOST_E_SERVER_NOT_TRUSTED;
    return CheckAccount(hServer.Get(), pdwWin32Error);
}
} // namespace ServerIdentity
} // namespace ExclHostImpl
