#include "ViewerOptions.h"

#include <cwchar>

const wchar_t kViewerUsage[] = L"usage: dbsview [--log FILE] [--save-to FILE]";

bool ParseViewerOptions(int argc, const wchar_t* const* argv, SViewerOptions* pOptions, std::wstring* pstrError)
{
    for (int i = 1; i < argc; ++i)
    {
        std::wstring* pstrValue = nullptr;
        if (wcscmp(argv[i], L"--log") == 0)
            pstrValue = &pOptions->strLogPath;
        else if (wcscmp(argv[i], L"--save-to") == 0)
            pstrValue = &pOptions->strSavePath;
        else
        {
            *pstrError = std::wstring(L"unknown argument: ") + argv[i];
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == L'\0')
        {
            *pstrError = std::wstring(argv[i]) + L" needs a file name";
            return false;
        }
        *pstrValue = argv[++i];
    }
    return true;
}
