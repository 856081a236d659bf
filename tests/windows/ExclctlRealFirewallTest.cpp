// The machine's own firewall policy object, through exclctl as a host drives
// it: a connection name made up for the run is set off, queried, shown and
// set on again, and every list is put back as it was read. Runs elevated,
// only when the stand-in is not in place (run-tests.cmd --real-firewall).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ComHolders.h"
#include "CapturedRun.h"
#include "ChildProcess.h"
#include "HostTestPaths.h"
#include "Platform.h"
#include "PolicyListsRestorer.h"
#include "Scratch.h"

namespace
{
constexpr DWORD kExclctlTimeoutMs = 60000;


CCapturedRun RunExclctl(const CScratchDir& scratch, const std::wstring& strArguments)
{
    return RunCaptured(kExclctlPath, L"exclctl " + strArguments, scratch.Path(), scratch.File(L"exclctl.out"),
                       kExclctlTimeoutMs);
}

std::string Ascii(const std::wstring& str)
{
    std::string strOut;
    for (const wchar_t ch : str)
        strOut.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return strOut;
}

bool Holds(const std::vector<std::wstring>& names, const std::wstring& strName)
{
    return std::find(names.begin(), names.end(), strName) != names.end();
}
} // namespace

TEST(ExclctlRealFirewallTest, SetQueryAndShowRoundTripOnTheMachinesPolicy)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's firewall policy object answers E_NOTIMPL";
    if (!IsElevated())
        GTEST_SKIP() << "needs elevation: run \"run-tests.cmd --real-firewall\" from an elevated prompt";
    CComApartment apartment(COINIT_APARTMENTTHREADED);
    ASSERT_HRESULT_SUCCEEDED(apartment.Result());
    CComPtrT<INetFwPolicy2> policy;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_INetFwPolicy2, policy.PutVoid()));
    if (::GetModuleHandleW(L"fwstandin.dll"))
        GTEST_SKIP() << "the stand-in is in place: this group runs against the real firewall only";
    long lMask = 0;
    ASSERT_HRESULT_SUCCEEDED(policy.Get()->get_CurrentProfileTypes(&lMask));

    const CPolicyListsRestorer restorer(policy.Get());
    ASSERT_HRESULT_SUCCEEDED(restorer.Result());
    std::vector<std::wstring> before[3];
    for (size_t i = 0; i < 3; ++i)
        ASSERT_HRESULT_SUCCEEDED(ReadListNames(policy.Get(), kProfiles[i], &before[i]));
    // Made up for this run: never one of the machine's connections.
    const std::wstring strName =
        L"exclfw-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
    for (const auto& names : before)
        ASSERT_FALSE(Holds(names, strName));

    CScratchDir scratch;
    const CCapturedRun off = RunExclctl(scratch, L"off \"" + strName + L"\"");
    ASSERT_EQ(off.dwExit, 0u) << off.strOutput;
    for (size_t i = 0; i < 3; ++i)
    {
        std::vector<std::wstring> names;
        ASSERT_HRESULT_SUCCEEDED(ReadListNames(policy.Get(), kProfiles[i], &names));
        const bool fCurrent = (lMask & kProfiles[i]) != 0;
        EXPECT_EQ(Holds(names, strName), fCurrent) << "profile " << kProfiles[i];
        if (!fCurrent)
        {
            EXPECT_EQ(names, before[i]) << "a profile that is not current changed: " << kProfiles[i];
        }
    }

    const CCapturedRun query = RunExclctl(scratch, L"query \"" + strName + L"\"");
    EXPECT_EQ(query.dwExit, 0u) << query.strOutput;
    EXPECT_NE(query.strOutput.find(": firewall off"), std::string::npos) << query.strOutput;

    // show prints what the test reads itself: every name of every current profile.
    const CCapturedRun show = RunExclctl(scratch, L"show");
    EXPECT_EQ(show.dwExit, 0u) << show.strOutput;
    for (const long lProfile : kProfiles)
    {
        if ((lMask & lProfile) == 0)
            continue;
        std::vector<std::wstring> names;
        ASSERT_HRESULT_SUCCEEDED(ReadListNames(policy.Get(), lProfile, &names));
        for (const std::wstring& strListed : names)
        {
            if (strListed.find_first_not_of(L" !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                                            L"abcdefghijklmnopqrstuvwxyz{|}~") != std::wstring::npos)
                continue; // shown with escapes; the plain names say enough
            EXPECT_NE(show.strOutput.find("\"" + Ascii(strListed) + "\""), std::string::npos)
                << "show does not list " << Ascii(strListed) << "\n" << show.strOutput;
        }
    }

    const CCapturedRun on = RunExclctl(scratch, L"on \"" + strName + L"\"");
    EXPECT_EQ(on.dwExit, 0u) << on.strOutput;
    for (const long lProfile : kProfiles)
    {
        std::vector<std::wstring> names;
        ASSERT_HRESULT_SUCCEEDED(ReadListNames(policy.Get(), lProfile, &names));
        EXPECT_FALSE(Holds(names, strName)) << "profile " << lProfile;
    }
}
