#include "ViewerOptions.h"

#include <cwchar>

const wchar_t kViewerUsage[] =
    L"usage: dbsview [--log FILE] [--save-to FILE] [--debug-output]\r\n"
    L"       dbsview --help\r\n"
    L"  --log FILE      append every line to FILE (UTF-8) as it arrives\r\n"
    L"  --save-to FILE  Ctrl+S writes all lines to FILE without asking\r\n"
    L"  --debug-output  also show what programs send to the debugger output";

bool ParseViewerOptions(int argc, const wchar_t* const* argv, CViewerOptions* pOptions, std::wstring* pstrError)
{
    for (int i = 1; i < argc; ++i)
    {
        if (wcscmp(argv[i], L"--help") == 0 || wcscmp(argv[i], L"-h") == 0 || wcscmp(argv[i], L"/?") == 0)
        {
            pOptions->fHelp = true;
            continue;
        }
        if (wcscmp(argv[i], L"--debug-output") == 0)
        {
            pOptions->fDebugOutput = true;
            continue;
        }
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
