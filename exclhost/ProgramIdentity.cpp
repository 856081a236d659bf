#include "ProgramIdentity.h"

#include <cstring>

#include "DataModule.h"
#include "ProgramStart.h"
#include "exclhost.h"

namespace ExclHostImpl
{
namespace
{
// The strings every shipped program's version resource carries
// (cmake/program.rc.in); the internal name is the one that tells them apart.
constexpr wchar_t kQueryServerName[] = L"exclprobe";
constexpr wchar_t kSetToolName[] = L"exclset";
constexpr wchar_t kProductName[] = L"Firewall exclusion tools";
// VS_VERSION_INFO: the one version resource a program carries.
constexpr WORD kVersionInfoId = 1;

// One node of a version resource: a length, the length and type of its
// value, its key, then the value and the children, each aligned to 4 bytes
// from the start of the resource.
struct CVersionNode
{
    const BYTE* pbStart = nullptr;
    const BYTE* pbEnd = nullptr;      // past the node
    const BYTE* pbValue = nullptr;
    const BYTE* pbChildren = nullptr;
    std::wstring strKey;
};

const BYTE* Align(const BYTE* pbBase, const BYTE* pb)
{
    return pbBase + ((static_cast<size_t>(pb - pbBase) + 3) & ~static_cast<size_t>(3));
}

// The node at pb inside [pb, pbLimit), or false when it does not fit there:
// a malformed resource proves nothing about the file.
bool ReadNode(const BYTE* pbBase, const BYTE* pb, const BYTE* pbLimit, CVersionNode* pNode)
{
    if (pbLimit - pb < 6)
        return false;
    WORD awHeader[3] = {};
    std::memcpy(awHeader, pb, sizeof(awHeader));
    const WORD cbNode = awHeader[0];
    if (cbNode < 6 || cbNode > pbLimit - pb)
        return false;
    pNode->pbStart = pb;
    pNode->pbEnd = pb + cbNode;
    const BYTE* pbKey = pb + 6;
    pNode->strKey.clear();
    for (;;)
    {
        if (pNode->pbEnd - pbKey < 2)
            return false;
        wchar_t ch = 0;
        std::memcpy(&ch, pbKey, sizeof(ch));
        pbKey += 2;
        if (ch == L'\0')
            break;
        pNode->strKey += ch;
    }
    pNode->pbValue = Align(pbBase, pbKey);
    // A text value's length counts characters, and tools differ in whether it
    // counts the NUL; a binary one's counts bytes.
    const size_t cbValue = awHeader[2] == 1 ? static_cast<size_t>(awHeader[1]) * 2 : awHeader[1];
    if (pNode->pbValue > pNode->pbEnd)
        pNode->pbValue = pNode->pbEnd;
    const BYTE* pbValueEnd =
        cbValue > static_cast<size_t>(pNode->pbEnd - pNode->pbValue) ? pNode->pbEnd : pNode->pbValue + cbValue;
    pNode->pbChildren = Align(pbBase, pbValueEnd);
    if (pNode->pbChildren > pNode->pbEnd)
        pNode->pbChildren = pNode->pbEnd;
    return true;
}

// A String node's text: up to its NUL or the node's end.
std::wstring TextOf(const CVersionNode& node)
{
    std::wstring str;
    for (const BYTE* pb = node.pbValue; node.pbEnd - pb >= 2; pb += 2)
    {
        wchar_t ch = 0;
        std::memcpy(&ch, pb, sizeof(ch));
        if (ch == L'\0')
            break;
        str += ch;
    }
    return str;
}

// Whether one string table names the program pszInternalName of the product.
bool TableNamesProgram(const BYTE* pbBase, const CVersionNode& table, const wchar_t* pszInternalName)
{
    bool fInternal = false;
    bool fProduct = false;
    CVersionNode entry;
    for (const BYTE* pb = table.pbChildren; pb < table.pbEnd && ReadNode(pbBase, pb, table.pbEnd, &entry);
         pb = Align(pbBase, entry.pbEnd))
    {
        if (entry.strKey == L"InternalName")
            fInternal = TextOf(entry) == pszInternalName;
        else if (entry.strKey == L"ProductName")
            fProduct = TextOf(entry) == kProductName;
    }
    return fInternal && fProduct;
}

bool NamesProgram(const BYTE* pbBase, DWORD cbResource, const wchar_t* pszInternalName)
{
    const BYTE* pbLimit = pbBase + cbResource;
    CVersionNode root;
    if (!ReadNode(pbBase, pbBase, pbLimit, &root) || root.strKey != L"VS_VERSION_INFO")
        return false;
    CVersionNode info;
    for (const BYTE* pb = root.pbChildren; pb < root.pbEnd && ReadNode(pbBase, pb, root.pbEnd, &info);
         pb = Align(pbBase, info.pbEnd))
    {
        if (info.strKey != L"StringFileInfo")
            continue;
        CVersionNode table;
        for (const BYTE* pbTable = info.pbChildren;
             pbTable < info.pbEnd && ReadNode(pbBase, pbTable, info.pbEnd, &table); pbTable = Align(pbBase, table.pbEnd))
        {
            if (TableNamesProgram(pbBase, table, pszInternalName))
                return true;
        }
    }
    return false;
}

HRESULT NotTheProgram(HRESULT hrNot, DWORD dwError, DWORD* pdwWin32Error)
{
    *pdwWin32Error = dwError;
    return hrNot;
}

// S_OK when strImage carries the version resource of pszInternalName, else
// hrNot (or a start failure for a file that cannot be opened).
HRESULT CheckProgram(const std::wstring& strImage, const wchar_t* pszInternalName, HRESULT hrNot,
                     DWORD* pdwWin32Error)
{
    *pdwWin32Error = 0;
    // Mapped as data: nothing of the file runs, and its resources are read
    // without version.dll, which a host of the static library does not link.
    const ExclFw::CDataModule module(strImage.c_str());
    if (!module.Get())
    {
        DWORD dwError = ::GetLastError();
        // A file that is there but no program is not the program either.
        if (dwError == ERROR_BAD_EXE_FORMAT || dwError == ERROR_INVALID_EXE_SIGNATURE)
            return NotTheProgram(hrNot, dwError, pdwWin32Error);
        // The loader says "module not found" (or "file not found") for a file
        // in a folder that is not there; the file system says which is missing.
        if (::GetFileAttributesW(strImage.c_str()) == INVALID_FILE_ATTRIBUTES)
            dwError = ::GetLastError();
        return StartFailure(dwError, pdwWin32Error);
    }
    const HRSRC hInfo = ::FindResourceW(module.Get(), MAKEINTRESOURCEW(kVersionInfoId), RT_VERSION);
    if (!hInfo)
        return NotTheProgram(hrNot, ::GetLastError(), pdwWin32Error);
    const DWORD cbInfo = ::SizeofResource(module.Get(), hInfo);
    const HGLOBAL hData = ::LoadResource(module.Get(), hInfo);
    const void* pvData = hData ? ::LockResource(hData) : nullptr;
    if (!pvData || cbInfo == 0)
        return NotTheProgram(hrNot, ::GetLastError(), pdwWin32Error);
    return NamesProgram(static_cast<const BYTE*>(pvData), cbInfo, pszInternalName)
               ? S_OK
               : NotTheProgram(hrNot, 0, pdwWin32Error);
}
} // namespace

namespace ProgramIdentity
{
HRESULT CheckQueryServer(const std::wstring& strImage, DWORD* pdwWin32Error)
{
    return CheckProgram(strImage, kQueryServerName, EXCLHOST_E_NOT_QUERY_SERVER, pdwWin32Error);
}

HRESULT CheckSetTool(const std::wstring& strImage, DWORD* pdwWin32Error)
{
    return CheckProgram(strImage, kSetToolName, EXCLHOST_E_NOT_SET_TOOL, pdwWin32Error);
}
} // namespace ProgramIdentity
} // namespace ExclHostImpl
