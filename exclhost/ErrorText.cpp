// Sentences for the library's own result codes, and the system's for the rest.

#include <cwchar>

#include "exclhost.h"

namespace
{
struct COwnText
{
    HRESULT hr;
    const wchar_t* pszText;
};

const COwnText kOwnTexts[] = {
    {EXCLHOST_E_NAME_NOT_REPRESENTABLE, L"The connection name cannot be written exactly in the system's ANSI code page."},
    {EXCLHOST_E_NAME_TOO_LONG, L"The connection name is too long (254 bytes in the ANSI code page for a set, 66 characters for a query)."},
    {EXCLHOST_E_NAME_BAD_CHARACTER, L"The connection name holds a line end or Ctrl-Z, which the set tool cannot read."},
    {EXCLHOST_E_LOCK_TIMEOUT, L"The exclset folder's lock stayed held, by another set or an exclset still running, for longer than the lock time-out; nothing was changed."},
    {EXCLHOST_E_SET_FAILED, L"exclset could not read or write a firewall list (exit status 1)."},
    {EXCLHOST_E_SET_TIMEOUT, L"exclset did not finish in time; it was left running and keeps the folder's lock until it ends."},
    {EXCLHOST_E_START_FAILED, L"The program could not be started, or its name file could not be written."},
    {EXCLHOST_E_NAME_FILE_LEFT, L"exclset did not read the connection name file; the file was removed."},
    {EXCLHOST_E_SET_ABNORMAL_EXIT, L"exclset ended abnormally."},
    {EXCLHOST_E_SERVER_NOT_AVAILABLE, L"No query server came up in time."},
    {EXCLHOST_E_PIPE_BUSY, L"Another client is using the query server."},
    {EXCLHOST_E_SERVER_ENDED, L"The query server ended the connection, or could not serve."},
    {EXCLHOST_E_BAD_REPLY, L"The query server's reply was short or named another connection."},
    {EXCLHOST_E_REPLY_TIMEOUT, L"The query server did not reply in time."},
    {EXCLHOST_E_SESSION_OVER, L"The query session ended after an earlier failure."},
    {EXCLHOST_E_SERVER_STILL_RUNNING, L"The query server this session started did not end in time."},
    {EXCLHOST_E_SERVER_NOT_TRUSTED, L"The query pipe is held by a program that is not the configured exclprobe, or by another account; it was not asked."},
};

void CopyTruncated(const wchar_t* pszText, LPWSTR pszBuffer, DWORD cchBuffer)
{
    const size_t cch = std::wcslen(pszText);
    const size_t cchCopy = cch < cchBuffer ? cch : cchBuffer - 1;
    std::wmemcpy(pszBuffer, pszText, cchCopy);
    pszBuffer[cchCopy] = L'\0';
}
} // namespace

extern "C" HRESULT WINAPI ExclHostFormatError(HRESULT hr, LPWSTR pszBuffer, DWORD cchBuffer)
{
    if (!pszBuffer || cchBuffer == 0)
        return E_INVALIDARG;
    for (const auto& own : kOwnTexts)
    {
        if (own.hr == hr)
        {
            CopyTruncated(own.pszText, pszBuffer, cchBuffer);
            return S_OK;
        }
    }
    LPWSTR pszSystem = nullptr;
    const DWORD cch = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&pszSystem),
                                       0, nullptr);
    if (cch == 0 || !pszSystem)
    {
        pszBuffer[0] = L'\0';
        return S_FALSE;
    }
    // The system's texts end with a line end.
    DWORD cchText = cch;
    while (cchText > 0 && (pszSystem[cchText - 1] == L'\r' || pszSystem[cchText - 1] == L'\n' ||
                           pszSystem[cchText - 1] == L' '))
        --cchText;
    pszSystem[cchText] = L'\0';
    CopyTruncated(pszSystem, pszBuffer, cchBuffer);
    ::LocalFree(pszSystem);
    return S_OK;
}
