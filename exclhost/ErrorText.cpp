// Sentences for the library's own result codes, the platform's for the rest.

#include <cwchar>
#include <string>

#include "Boundary.h"
#include "ErrorText.h"
#include "UniqueLocal.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
constexpr HRESULT OwnCode(unsigned n)
{
    return static_cast<HRESULT>(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, n) | 0x20000000u);
}
// The customer bit keeps every code of ours out of the system's message tables.
static_assert(EXCLHOST_E_NAME_NOT_REPRESENTABLE == OwnCode(0x201), "first code");
static_assert(EXCLHOST_E_ADAPTER_GUID_INVALID == OwnCode(0x220), "last code");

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
    {EXCLHOST_E_START_FAILED, L"The program (exclset, or exclprobe for a query session) could not be started, or exclset's connection name file could not be written; the error info names the program and the system's reason."},
    {EXCLHOST_E_NAME_FILE_LEFT, L"exclset did not read the connection name file; the file was removed."},
    {EXCLHOST_E_SET_ABNORMAL_EXIT, L"exclset ended abnormally."},
    {EXCLHOST_E_SERVER_NOT_AVAILABLE, L"No query server came up in time."},
    {EXCLHOST_E_PIPE_BUSY, L"Another client is using the query server."},
    {EXCLHOST_E_SERVER_ENDED, L"The query server ended the connection, or could not serve."},
    {EXCLHOST_E_BAD_REPLY, L"The query server's reply was short or named another connection."},
    {EXCLHOST_E_REPLY_TIMEOUT, L"The query server did not reply in time."},
    {EXCLHOST_E_SESSION_OVER, L"The query session ended after an earlier failure."},
    {EXCLHOST_E_SERVER_STILL_RUNNING, L"The query server this session started did not end in time."},
    {EXCLHOST_E_SERVER_NOT_TRUSTED, L"The query server's pipe is held by a program that is not the configured exclprobe or runs under another account; nothing was asked."},
    {EXCLHOST_E_POLICY_TIMEOUT, L"The firewall policy object did not answer in time."},
    {EXCLHOST_E_NOT_QUERY_SERVER, L"The program given for the query server is not exclprobe; it was not started."},
    {EXCLHOST_E_NAME_EMPTY, L"The connection name is empty; a set needs the name of a connection."},
    {EXCLHOST_E_ADAPTER_UNKNOWN, L"No adapter of this machine has that GUID now; nothing was changed."},
    {EXCLHOST_S_NOT_RECORDED, L"The set was made, but the record of it could not be written; a reconcile will not know it."},
    {EXCLHOST_E_RECORD_DAMAGED, L"The record of what was set is damaged or of an unknown version; nothing was changed and the file was kept as it is."},
    {EXCLHOST_E_RECORD_NOT_PROTECTED, L"The record's folder is not protected against other accounts; nothing was changed."},
    {EXCLHOST_E_ADAPTER_GUID_INVALID, L"The adapter GUID is not of the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; nothing was looked up or changed."},
    {EXCLHOST_E_REFUSED_BY_POLICY, L"The administrators' fence (the policy AllowedAdapters) does not allow an off for this connection; nothing was changed."},
    {EXCLHOST_E_NOT_SET_TOOL, L"The program given as exclset is not the set tool; nothing was written or started."},
    {EXCLHOST_E_RECORD_NOT_WRITTEN, L"The record could not be written ahead of the list change (another process may hold its file); nothing was changed."},
    {EXCLHOST_S_PENDING, L"Done in every current profile; a profile that is not current still holds a recorded name, and a later reconcile, when it is current, finishes it."},
    {EXCLHOST_S_FOLDER_KEPT, L"The record's folder was kept: records are left in it."},
};

const wchar_t* OwnText(HRESULT hr)
{
    for (const auto& own : kOwnTexts)
    {
        if (own.hr == hr)
            return own.pszText;
    }
    return nullptr;
}

// A success code's value is also a Win32 error's (S_FALSE is 1, "Incorrect
// function."): the platform's table would describe a failure. The library's
// own success codes have their sentences in kOwnTexts.
const wchar_t* SuccessText(HRESULT hr)
{
    if (hr == S_OK)
        return L"The operation succeeded (S_OK).";
    if (hr == S_FALSE)
        return L"The operation succeeded with the answer \"no\" or with nothing to do (S_FALSE).";
    return L"The operation succeeded; this success code has no description of its own.";
}

bool IsBlankOrLineEnd(wchar_t ch)
{
    return ch == L' ' || ch == L'\r' || ch == L'\n';
}

std::wstring PlatformText(HRESULT hr)
{
    CUniqueLocalT<LPWSTR> pszSystem;
    const DWORD cch = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(pszSystem.Put()),
                                       0, nullptr);
    return pszSystem ? OneLineText(pszSystem.Get(), cch) : std::wstring();
}

// As much of the text as fits, never ending in a blank or half a surrogate pair.
HRESULT CopyTruncated(const wchar_t* pszText, size_t cchText, LPWSTR pszBuffer, DWORD cchBuffer)
{
    if (cchText < cchBuffer)
    {
        std::wmemcpy(pszBuffer, pszText, cchText);
        pszBuffer[cchText] = L'\0';
        return S_OK;
    }
    size_t cchCopy = cchBuffer - 1;
    if (cchCopy > 0 && pszText[cchCopy - 1] >= 0xD800 && pszText[cchCopy - 1] <= 0xDBFF)
        --cchCopy;
    while (cchCopy > 0 && pszText[cchCopy - 1] == L' ')
        --cchCopy;
    std::wmemcpy(pszBuffer, pszText, cchCopy);
    pszBuffer[cchCopy] = L'\0';
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}
} // namespace

std::wstring OneLineText(const wchar_t* pszText, size_t cchText)
{
    std::wstring strText;
    for (size_t i = 0; i < cchText; ++i)
    {
        if (!IsBlankOrLineEnd(pszText[i]))
            strText += pszText[i];
        else if (!strText.empty() && strText.back() != L' ')
            strText += L' ';
    }
    if (!strText.empty() && strText.back() == L' ')
        strText.pop_back();
    return strText;
}
} // namespace ExclHostImpl

extern "C" HRESULT WINAPI ExclHostFormatError(HRESULT hr, LPWSTR pszBuffer, DWORD cchBuffer)
try
{
    if (!pszBuffer || cchBuffer == 0)
        return E_INVALIDARG;
    const wchar_t* pszOwn = ExclHostImpl::OwnText(hr);
    if (!pszOwn && SUCCEEDED(hr))
        pszOwn = ExclHostImpl::SuccessText(hr);
    if (pszOwn)
        return ExclHostImpl::CopyTruncated(pszOwn, std::wcslen(pszOwn), pszBuffer, cchBuffer);
    std::wstring strText;
    try
    {
        strText = ExclHostImpl::PlatformText(hr);
        if (strText.empty())
        {
            wchar_t szNone[40] = {};
            // The platform's family: %X of a wide format as written.
            _snwprintf(szNone, 39, L"no description for 0x%08X", static_cast<unsigned>(hr));
            strText = szNone;
        }
    }
    catch (...)
    {
        // Still a sentence, as the header promises one.
        const wchar_t* pszFault = ExclHostImpl::Boundary::CaughtCode() == E_OUTOFMEMORY
                                      ? L"no description: out of memory"
                                      : L"no description: the library met a fault";
        return ExclHostImpl::CopyTruncated(pszFault, std::wcslen(pszFault), pszBuffer, cchBuffer);
    }
    return ExclHostImpl::CopyTruncated(strText.c_str(), strText.size(), pszBuffer, cchBuffer);
}
EXCLHOST_CATCH_RETURN_UNRECORDED()
