// A real adapter renamed: the exclusion set for it by adapter follows it on
// reconcile. Against the stand-in's lists (the machine's firewall is not
// touched); the adapter's name is put back whatever the test's outcome.

#include <gtest/gtest.h>

#include <string>

#include "CapturedRun.h"
#include "ChildProcess.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "TestPaths.h"
#include "exclhost.h"

namespace
{
constexpr long kPublic = 4;
constexpr DWORD kNetshTimeoutMs = 60000; // catches a hang; a rename takes a second

struct CAdapter
{
    std::wstring strGuid;
    std::wstring strName;
};

// The first adapter that is no loopback, by the library's own listing.
bool FirstAdapter(CAdapter* pAdapter)
{
    EXCLHOST_CONNECTIONS* pConnections = nullptr;
    if (FAILED(ExclHostListConnections(&pConnections)))
        return false;
    bool fFound = false;
    for (DWORD i = 0; i < pConnections->cConnections && !fFound; ++i)
    {
        const EXCLHOST_CONNECTION& connection = pConnections->pConnections[i];
        if (connection.dwIfType != 24) // IF_TYPE_SOFTWARE_LOOPBACK
        {
            *pAdapter = {connection.pszAdapterGuid, connection.pszName};
            fFound = true;
        }
    }
    ExclHostFreeConnections(pConnections);
    return fFound;
}

std::wstring Netsh()
{
    wchar_t szSystem[MAX_PATH] = {};
    ::GetSystemDirectoryW(szSystem, MAX_PATH);
    return std::wstring(szSystem) + L"\\netsh.exe";
}

bool Rename(const CProgramFolder& folder, const std::wstring& strFrom, const std::wstring& strTo, std::string* pstrOut)
{
    const CCapturedRun run = RunCaptured(Netsh(),
                                         L"netsh interface set interface name=\"" + strFrom + L"\" newname=\"" + strTo +
                                             L"\"",
                                         folder.Scratch().Path(), folder.File(L"netsh.txt"), kNetshTimeoutMs);
    *pstrOut = run.strOutput;
    return run.dwExit == 0;
}

// Puts the adapter's own name back, however the test ends.
class CNameRestorer
{
public:
    CNameRestorer(const CProgramFolder& folder, std::wstring strOriginal, std::wstring strNow)
        : m_folder(folder), m_strOriginal(std::move(strOriginal)), m_strNow(std::move(strNow))
    {
    }
    ~CNameRestorer()
    {
        std::string strOut;
        if (!Rename(m_folder, m_strNow, m_strOriginal, &strOut))
            ADD_FAILURE() << "the adapter's name could not be put back to the original: " << strOut;
    }
    CNameRestorer(const CNameRestorer&) = delete;
    CNameRestorer& operator=(const CNameRestorer&) = delete;

private:
    const CProgramFolder& m_folder;
    std::wstring m_strOriginal;
    std::wstring m_strNow;
};
} // namespace

TEST(ExclhostAdapterRenameTest, ExclusionFollowsARenamedAdapterOnReconcile)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's connections are the Linux interfaces, which it cannot rename "
                        "(the namespace test ExclctlAdaptersNamespace renames them from outside)";
    if (!IsElevated())
        GTEST_SKIP() << "renaming a connection needs an elevated run";
    CAdapter adapter;
    if (!FirstAdapter(&adapter))
        GTEST_SKIP() << "this machine has no adapter but the loopback to rename";

    const CProgramFolder folder;
    const std::wstring strExclset = folder.AddProgram(kExclsetPath);
    const CScopedEnvironment recordDir(L"EXCLFW_RECORD_DIR", folder.File(L"record").c_str());
    Standin::CState state;
    state.lMask = kPublic;
    state.ListOf(kPublic) = Standin::Names({L"by hand"});
    folder.SetState(state);

    EXCLHOST_SET_RESULT result = EXCLHOST_SET_RESULT_INIT;
    ASSERT_EQ(ExclHostSetFirewallForAdapter(strExclset.c_str(), adapter.strGuid.c_str(), FALSE, nullptr, &result),
              S_OK);
    EXPECT_EQ(result.szConnection, adapter.strName);
    EXPECT_EQ(result.hrRecord, S_OK);

    const std::wstring strNewName = L"exclfw test " + std::to_wstring(::GetCurrentProcessId());
    std::string strNetsh;
    if (!Rename(folder, adapter.strName, strNewName, &strNetsh))
        GTEST_SKIP() << "the adapter " << testing::PrintToString(adapter.strName)
                     << " cannot be renamed here: " << strNetsh;
    const CNameRestorer restorer(folder, adapter.strName, strNewName);

    EXCLHOST_RECONCILE_RESULT* pReconcile = nullptr;
    ASSERT_EQ(ExclHostReconcile(strExclset.c_str(), nullptr, &pReconcile), S_OK);
    ASSERT_EQ(pReconcile->cSteps, 1u);
    EXPECT_EQ(pReconcile->pSteps[0].dwAction, EXCLHOST_RECONCILE_RENAME);
    EXPECT_EQ(pReconcile->pSteps[0].szNewName, strNewName);
    ExclHostFreeReconcile(pReconcile);

    std::vector<std::wstring> names;
    for (const auto& entry : folder.State().ListOf(kPublic).entries)
        names.push_back(entry.strValue);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"by hand", strNewName}));
}
