#include "ViewerMessages.h"

#include "TextUtf8.h"
#include "UniqueHandle.h"
#include "UniqueLocal.h"

namespace
{
const wchar_t kCaption[] = L"Trace viewer";

bool WriteToHandle(HANDLE hOut, const std::wstring& strText)
{
    // No handle at all; INVALID_HANDLE_VALUE (GetStdHandle's failure) fails the write below.
    if (!hOut)
        return false;
    const std::wstring strLine = strText + L"\r\n";
    DWORD dwMode = 0;
    if (::GetConsoleMode(hOut, &dwMode))
    {
        DWORD cchWritten = 0;
        return ::WriteConsoleW(hOut, strLine.data(), static_cast<DWORD>(strLine.size()), &cchWritten, nullptr) &&
               cchWritten == strLine.size();
    }
    const std::string strBytes = Utf8(strLine);
    DWORD cbWritten = 0;
    return ::WriteFile(hOut, strBytes.data(), static_cast<DWORD>(strBytes.size()), &cbWritten, nullptr) &&
           cbWritten == strBytes.size();
}

bool WriteToParentConsole(const std::wstring& strText)
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    CUniqueFileHandle hConsole(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
    const bool fWritten = WriteToHandle(hConsole.Get(), strText);
    hConsole.Reset();
    // Nothing to do if detaching fails: the process ends soon after.
    ::FreeConsole();
    return fWritten;
}
} // namespace

void ShowViewerText(EViewerText kind, const std::wstring& strText, HWND hOwner)
{
    const DWORD dwStd = kind == EViewerText::Usage ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    if (WriteToHandle(::GetStdHandle(dwStd), strText) || WriteToParentConsole(strText))
        return;
    const UINT uIcon = kind == EViewerText::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    // A box is the last place left to say it; nothing can be done if it fails.
    ::MessageBoxW(hOwner, strText.c_str(), kCaption, MB_OK | uIcon);
}

std::wstring PlatformText(DWORD dwError)
{
    CUniqueLocalT<LPWSTR> pszText;
    const DWORD cch = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, dwError, 0, reinterpret_cast<LPWSTR>(pszText.Put()), 0, nullptr);
    std::wstring strText;
    if (cch && pszText.Get())
        strText.assign(pszText.Get(), cch);
    while (!strText.empty() && (strText.back() == L'\r' || strText.back() == L'\n' || strText.back() == L' '))
        strText.pop_back();
    const std::wstring strNumber = L"error " + std::to_wstring(dwError);
    return strText.empty() ? strNumber : strText + L" (" + strNumber + L")";
}

std::wstring PathErrorText(const std::wstring& strWhat, const std::wstring& strPath, DWORD dwError)
{
    return strWhat + L" \"" + strPath + L"\": " + PlatformText(dwError);
}
