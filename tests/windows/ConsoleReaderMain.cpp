// console_reader <pid> <file>: the text of the console that process <pid>
// is attached to, written to <file> as UTF-16, one line per screen row with
// its trailing blanks cut. For tests of what a program shows on a real
// console; started detached, so that it has no console of its own to leave.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const DWORD dwPid = static_cast<DWORD>(wcstoul(argv[1], nullptr, 10));
    if (!::AttachConsole(dwPid))
        return 1;
    HANDLE hOut = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (hOut == INVALID_HANDLE_VALUE)
        return 1;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring strText;
    if (::GetConsoleScreenBufferInfo(hOut, &info))
    {
        std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
        for (SHORT y = 0; y < info.dwSize.Y; ++y)
        {
            DWORD cchRead = 0;
            if (!::ReadConsoleOutputCharacterW(hOut, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &cchRead))
                break;
            std::wstring strRow(row.data(), cchRead);
            strRow.erase(strRow.find_last_not_of(L' ') + 1);
            strText += strRow + L"\n";
        }
    }
    ::CloseHandle(hOut); // the process ends next
    HANDLE hFile = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 1;
    DWORD cbWritten = 0;
    const DWORD cb = static_cast<DWORD>(strText.size() * sizeof(wchar_t));
    const BOOL fWritten = ::WriteFile(hFile, strText.data(), cb, &cbWritten, nullptr) && cbWritten == cb;
    ::CloseHandle(hFile); // the process ends next
    return fWritten ? 0 : 1;
}
