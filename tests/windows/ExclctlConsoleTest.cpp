// exclctl's output on a real console: a name outside the code pages reaches
// the screen as its own characters (WriteConsoleW), where UTF-8 or ANSI bytes
// written to the console would show as other characters.

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "HostTestPaths.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "TestPaths.h"
#include "UniqueHandle.h"

namespace
{
constexpr long kPublic = 4;
// Catches a console that never shows the text; exclctl's show takes well under a second.
constexpr ULONGLONG kShowTimeoutMs = 30000;
const CTestPath kConsoleReaderPath{L"console_reader.exe"};
const wchar_t kName[] = L"Caf\u00E9 \u03A9\u6F22";

std::wstring ConsoleText(DWORD dwPid, const std::wstring& strFile)
{
    CChildProcess reader;
    if (!reader.Start(kConsoleReaderPath, L"console_reader " + std::to_wstring(dwPid) + L" \"" + strFile + L"\"",
                      std::wstring(), DETACHED_PROCESS) ||
        reader.Wait(30000) != 0)
        return std::wstring();
    std::string strBytes;
    if (!ReadBytes(strFile, &strBytes))
        return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(strBytes.data()), strBytes.size() / sizeof(wchar_t));
}
} // namespace

TEST(ExclctlConsoleTest, ShowWritesANonAnsiNameToARealConsoleAsItsCharacters)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's console here is no real console (no screen buffer to read back)";
    const CProgramFolder folder;
    Standin::CState state;
    state.lMask = kPublic;
    state.ListOf(kPublic) = Standin::Names({kName});
    folder.SetState(state);

    // cmd keeps the console open after exclctl ended, until the test ends it.
    const std::wstring strCommandLine =
        L"cmd.exe /s /c \"\"" + std::wstring(kExclctlPath) + L"\" show & pause >nul\"";
    wchar_t szCmd[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(szCmd, MAX_PATH), 0u);
    // Not CChildProcess: its children write to the test's own standard handles,
    // and this one must write to its new console.
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateChild(std::wstring(szCmd) + L"\\cmd.exe", strCommandLine, folder.Scratch().Path(), CREATE_NEW_CONSOLE,
                            FALSE, &si, &pi));
    CUniqueHandle hConsoleProcess(pi.hProcess);
    CUniqueHandle hConsoleThread(pi.hThread);

    std::wstring strText;
    const ULONGLONG ullEnd = ::GetTickCount64() + kShowTimeoutMs;
    do
    {
        ::Sleep(200);
        strText = ConsoleText(pi.dwProcessId, folder.File(L"screen.txt"));
    } while (strText.find(kName) == std::wstring::npos && ::GetTickCount64() < ullEnd);
    // The console's cmd is ours, waiting in pause: end it by its handle.
    ::TerminateProcess(hConsoleProcess.Get(), 0);
    ::WaitForSingleObject(hConsoleProcess.Get(), 10000);
    EXPECT_NE(strText.find(kName), std::wstring::npos) << "the console does not show the name as its characters";
}
