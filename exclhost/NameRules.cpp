#include "NameRules.h"

#include <cwchar>

#include "QueryPipeProtocol.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace NameRules
{
namespace
{
// The set tool reads the file in text mode: CR LF becomes LF, a line feed ends
// the name, Ctrl-Z ends the file and a zero byte ends the name.
bool IsChangedByTextRead(char ch)
{
    return ch == '\r' || ch == '\n' || ch == '\x1A' || ch == '\0';
}

// Bytes of the name in the ANSI code page, with the flags that make a character
// it lacks show up rather than turn into a look-alike. False when it has none.
bool ToAnsi(LPCWSTR pszName, int cch, std::string* pstrAnsi)
{
    // The number behind the protocol's code page decides the flags.
    static_assert(NameFileProtocol::kCodePage == CP_ACP, "the name file is in the ANSI code page");
    const UINT uCodePage = ::GetACP();
    // UTF-8 as the ANSI code page takes neither flag nor used-default pointer.
    const bool fUtf8 = uCodePage == CP_UTF8;
    const DWORD dwFlags = fUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL fUsedDefault = FALSE;
    LPBOOL pfUsedDefault = fUtf8 ? nullptr : &fUsedDefault;
    const int cb = ::WideCharToMultiByte(uCodePage, dwFlags, pszName, cch, nullptr, 0, nullptr,
                                         pfUsedDefault);
    if (cb <= 0 || fUsedDefault)
        return false;
    pstrAnsi->assign(static_cast<size_t>(cb), '\0');
    if (::WideCharToMultiByte(uCodePage, dwFlags, pszName, cch, &(*pstrAnsi)[0], cb, nullptr,
                              pfUsedDefault) != cb ||
        fUsedDefault)
        return false;
    // The round trip catches what the flags let through (a code page that maps
    // two characters to one byte sequence).
    std::wstring strBack(static_cast<size_t>(cch), L'\0');
    const int cchBack = ::MultiByteToWideChar(uCodePage, MB_ERR_INVALID_CHARS, pstrAnsi->data(), cb,
                                              &strBack[0], cch);
    return cchBack == cch && strBack.compare(0, static_cast<size_t>(cch), pszName, static_cast<size_t>(cch)) == 0;
}
} // namespace

HRESULT ForSet(LPCWSTR pszConnection, std::string* pstrAnsi)
{
    pstrAnsi->clear();
    const size_t cch = std::wcslen(pszConnection);
    // exclset would take "" as given; an empty variable in a script is the
    // likelier source than a connection of that name, which none has.
    if (cch == 0)
        return EXCLHOST_E_NAME_EMPTY;
    for (size_t i = 0; i < cch; ++i)
    {
        const wchar_t ch = pszConnection[i];
        if (ch == L'\r' || ch == L'\n' || ch == 0x1A)
            return EXCLHOST_E_NAME_BAD_CHARACTER;
    }
    // No name fits in 254 bytes if it has more UTF-16 units than that (each
    // unit gives at least one byte); this also keeps the length an int.
    if (cch > kMaxSetBytes)
        return EXCLHOST_E_NAME_TOO_LONG;
    std::string strAnsi;
    if (!ToAnsi(pszConnection, static_cast<int>(cch), &strAnsi))
        return EXCLHOST_E_NAME_NOT_REPRESENTABLE;
    if (strAnsi.size() > kMaxSetBytes)
        return EXCLHOST_E_NAME_TOO_LONG;
    for (char ch : strAnsi)
    {
        if (IsChangedByTextRead(ch))
            return EXCLHOST_E_NAME_BAD_CHARACTER;
    }
    *pstrAnsi = std::move(strAnsi);
    return S_OK;
}

HRESULT ForQuery(LPCWSTR pszConnection, size_t* pcch)
{
    const size_t cch = std::wcslen(pszConnection);
    if (cch > kConnectionChars)
        return EXCLHOST_E_NAME_TOO_LONG;
    *pcch = cch;
    return S_OK;
}
} // namespace NameRules
} // namespace ExclHostImpl
