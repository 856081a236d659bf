// exclctl connections lists every connection a list may name, also one whose
// IPv4 and IPv6 bindings are all off: GetAdaptersAddresses leaves such an
// adapter out unless asked for every interface
// (GAA_FLAG_INCLUDE_ALL_INTERFACES), and a list entry naming it is not stale.

// In this order: iphlpapi.h declares the adapter list only after winsock2.h.
#include <winsock2.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CapturedRun.h"
#include "HostTestPaths.h"
#include "NameEscaping.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "TextUtf8.h"

namespace
{
constexpr ULONG kNoAddresses =
    GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
// exclctl asks the server for each connection; a few seconds in all.
constexpr DWORD kRunTimeoutMs = 60000;

//! The adapters GetAdaptersAddresses gives with ulFlags, name by LUID.
bool Adapters(ULONG ulFlags, std::map<ULONG64, std::wstring>* pAdapters)
{
    std::vector<ULONGLONG> buffer; // ULONGLONGs: the alignment IP_ADAPTER_ADDRESSES needs
    ULONG cb = 16384;
    ULONG ulResult = ERROR_BUFFER_OVERFLOW;
    for (int i = 0; i < 5 && ulResult == ERROR_BUFFER_OVERFLOW; ++i)
    {
        buffer.assign(cb / sizeof(ULONGLONG) + 1, 0);
        cb = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        ulResult = ::GetAdaptersAddresses(AF_UNSPEC, ulFlags, nullptr,
                                          reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &cb);
    }
    if (ulResult == ERROR_NO_DATA)
        return true;
    if (ulResult != ERROR_SUCCESS)
        return false;
    for (auto* pAdapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); pAdapter;
         pAdapter = pAdapter->Next)
        (*pAdapters)[pAdapter->Luid.Value] = pAdapter->FriendlyName ? pAdapter->FriendlyName : L"";
    return true;
}
} // namespace

TEST(ExclctlUnboundAdapterTest, AnAdapterWithEveryIpBindingOffIsListed)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's adapters are the host's interfaces, each bound to IP, so none is "
                        "left out without GAA_FLAG_INCLUDE_ALL_INTERFACES";
    std::map<ULONG64, std::wstring> bound;
    std::map<ULONG64, std::wstring> all;
    ASSERT_TRUE(Adapters(kNoAddresses, &bound));
    ASSERT_TRUE(Adapters(kNoAddresses | GAA_FLAG_INCLUDE_ALL_INTERFACES, &all));
    std::vector<std::wstring> unbound;
    for (const auto& adapter : all)
    {
        if (bound.count(adapter.first) == 0 && !adapter.second.empty())
            unbound.push_back(adapter.second);
    }
    // Making one would change the machine's own adapters or need a driver.
    if (unbound.empty())
        GTEST_SKIP() << "this machine has no adapter whose IP bindings are all off";

    const CProgramFolder folder;
    // No list names anything: every "name" of the output is a connection's.
    Standin::CState state;
    state.lMask = 4; // public
    folder.SetState(state);
    const CCapturedRun run = RunCaptured(kExclctlPath, L"exclctl --json connections", folder.Scratch().Path(),
                                         folder.File(L"connections.json"), kRunTimeoutMs);
    ASSERT_NE(run.dwExit, kNoExit) << run.strOutput;
    for (const std::wstring& strName : unbound)
    {
        const std::string strEntry = "\"name\":" + Utf8(QuotedName(strName, ENameQuoting::Readable));
        EXPECT_NE(run.strOutput.find(strEntry), std::string::npos)
            << "not listed: " << Utf8(strName) << "\n" << run.strOutput;
    }
}
