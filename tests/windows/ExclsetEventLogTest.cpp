// The set tool's events in the real Application log: written under the
// source exclfw with the run's account as the event's user, each id with its
// insertion strings, and rendered as whole sentences from the message table
// compiled into exclset.exe once the source is registered as the guide says.
// Registering the source and reading the log need an elevated run.

#include <gtest/gtest.h>

#include <string>

#include "CapturedRun.h"
#include "Contract.h"
#include "ExclsetRun.h"
#include "Platform.h"
#include "UniqueRegKey.h"

namespace
{
constexpr wchar_t kSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\exclfw";

std::wstring SystemProgram(const wchar_t* pszName)
{
    wchar_t szDir[MAX_PATH] = {};
    const UINT cch = ::GetSystemDirectoryW(szDir, _countof(szDir));
    return std::wstring(szDir, cch < _countof(szDir) ? cch : 0) + L"\\" + pszName;
}

//! The newest exclfw event of that id, as wevtutil renders it (/f:text).
std::string NewestEvent(const std::wstring& strDir, DWORD dwEventId)
{
    const std::wstring strCommand = L"wevtutil.exe qe Application /rd:true /c:1 /f:text "
                                    L"/q:\"*[System[Provider[@Name='exclfw'] and (EventID=" +
                                    std::to_wstring(dwEventId) + L")]]\"";
    const CCapturedRun run = RunCaptured(SystemProgram(L"wevtutil.exe"), strCommand, strDir, strDir + L"\\wevtutil.txt",
                                         30000);
    EXPECT_EQ(run.dwExit, 0u) << run.strOutput;
    return run.strOutput;
}

bool Contains(const std::string& str, const std::string& strPart)
{
    return str.find(strPart) != std::string::npos;
}

//! The source registered as the guide tells an administrator to, for this
//! test's copy of exclset; removed again afterwards when it was not there.
class CRegisteredSource
{
public:
    explicit CRegisteredSource(const std::wstring& strExclset)
    {
        CUniqueRegKey existing;
        m_fHadIt = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_READ, existing.Put()) == ERROR_SUCCESS;
        CUniqueRegKey key;
        EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(),
                                    nullptr),
                  ERROR_SUCCESS);
        if (!key)
            return;
        const DWORD dwTypes = 7;
        EXPECT_EQ(::RegSetValueExW(key.Get(), L"EventMessageFile", 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(strExclset.c_str()),
                                   static_cast<DWORD>((strExclset.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExW(key.Get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwTypes),
                                   sizeof(dwTypes)),
                  ERROR_SUCCESS);
    }
    ~CRegisteredSource()
    {
        if (!m_fHadIt)
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSourceKey); // a test machine's leftover at worst
    }
    CRegisteredSource(const CRegisteredSource&) = delete;
    CRegisteredSource& operator=(const CRegisteredSource&) = delete;

private:
    bool m_fHadIt = false;
};
} // namespace

TEST(ExclsetEventLogTest, AnOffAndAnOnAreInTheApplicationLog)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's event log keeps nothing to read (ExclsetAuditTest reads its stub)";
    if (!IsElevated())
        GTEST_SKIP() << "registering the event source needs an elevated run";

    CExclsetRun run;
    Standin::CState state;
    state.lMask = Contract::kPublic;
    state.ListOf(Contract::kPublic) = Names({});
    run.SetState(state);
    CRegisteredSource source(run.ProgramPath());
    // A name of this run's own, so that an older event cannot pass for it.
    const std::wstring strName = L"EventLogTest " + std::to_wstring(::GetTickCount64());
    const std::string strNameA(strName.begin(), strName.end());
    EXPECT_EQ(run.Set(strName, false), 0u);
    EXPECT_EQ(run.Set(strName, true), 0u);

    const std::string strOff = NewestEvent(run.StartDir(), Contract::kEventFirewallOff);
    EXPECT_TRUE(Contains(strOff, "The firewall was switched off for the connection \"" + strNameA + "\"")) << strOff;
    EXPECT_TRUE(Contains(strOff, "Public profile: added")) << strOff;
    EXPECT_TRUE(Contains(strOff, "Domain profile: not current")) << strOff;
    const std::string strOn = NewestEvent(run.StartDir(), Contract::kEventFirewallOn);
    EXPECT_TRUE(Contains(strOn, "The firewall was switched on for the connection \"" + strNameA + "\"")) << strOn;
    EXPECT_TRUE(Contains(strOn, "Public profile: removed")) << strOn;
    // The event's user is the run's account, not "N/A".
    EXPECT_FALSE(Contains(strOn, "User: N/A")) << strOn;
}
