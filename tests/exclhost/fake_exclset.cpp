// A set tool that misbehaves as EXCLHOST_FAKE_MODE says: "hang" (ends only
// after kFakeHangMs, long past the test's bound), "fail" (takes the name file,
// exits 1), "refuse" (takes it and exits 6, as exclset does when the fence
// refuses an off), "leave" (exits 0 without touching the name file). It
// carries the set tool's version resource (fake_exclset.rc).

#include <windows.h>

#include <cwchar>
#include <string>

#include "FakeExclset.h"
#include "NameFileProtocol.h"

int wmain()
{
    wchar_t szMode[16] = {};
    ::GetEnvironmentVariableW(L"EXCLHOST_FAKE_MODE", szMode, 16);
    if (std::wcscmp(szMode, L"hang") == 0)
    {
        ::Sleep(kFakeHangMs);
    }
    else if (std::wcscmp(szMode, L"fail") == 0 || std::wcscmp(szMode, L"refuse") == 0)
    {
        wchar_t szPath[MAX_PATH] = {};
        const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
        std::wstring strPath(szPath, cch);
        strPath.resize(strPath.find_last_of(L'\\') + 1);
        ::DeleteFileW((strPath + NameFileProtocol::kFileName).c_str());
        return szMode[0] == L'f' ? 1 : static_cast<int>(NameFileProtocol::kExitRefusedByFence);
    }
    return 0;
}
