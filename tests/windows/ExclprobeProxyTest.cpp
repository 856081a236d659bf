// The policy object as the query worker reaches it from another apartment:
// a pointer that an STA made (the stand-in, ThreadingModel Both, without the
// free-threaded marshaler), taken from the global interface table in an MTA
// thread, is a proxy, and a call through it runs in the STA that made it.

#include <gtest/gtest.h>

#include <netfw.h>

#include <thread>

#include "ComHolders.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "UniqueHandle.h"

namespace
{

struct CMtaOutcome
{
    HRESULT hrGet = E_FAIL;
    HRESULT hrBlanket = E_FAIL;
    HRESULT hrCall = E_FAIL;
    long lMask = 0;
};

// Only a proxy answers CoQueryProxyBlanket (it carries IClientSecurity); an
// object reached directly gives E_NOINTERFACE.
void UseFromMta(IGlobalInterfaceTable* pTable, DWORD dwCookie, CMtaOutcome* pOutcome)
{
    CComApartment apartment(COINIT_MULTITHREADED);
    if (FAILED(apartment.Result()))
        return;
    CComPtrT<INetFwPolicy2> policy;
    pOutcome->hrGet = pTable->GetInterfaceFromGlobal(dwCookie, IID_INetFwPolicy2, policy.PutVoid());
    if (FAILED(pOutcome->hrGet))
        return;
    DWORD dwAuthn = 0;
    pOutcome->hrBlanket = ::CoQueryProxyBlanket(policy.Get(), &dwAuthn, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
    pOutcome->hrCall = policy.Get()->get_CurrentProfileTypes(&pOutcome->lMask);
}
} // namespace

TEST(ExclprobeProxyTest, PolicyTakenIntoAnotherApartmentIsAProxyIntoItsMaker)
{
    if (IsWine())
        GTEST_SKIP() << "Windows only: Wine's marshaling is not the platform's (a call from the wrong apartment "
                        "is not refused there, so a proxy cannot be told from a direct pointer by its effect)";
    const CProgramFolder folder;
    Standin::CState state;
    state.lMask = 6;
    folder.SetState(state);

    CComApartment apartment(COINIT_APARTMENTTHREADED);
    ASSERT_HRESULT_SUCCEEDED(apartment.Result());
    CComPtrT<INetFwPolicy2> policy;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_INetFwPolicy2, policy.PutVoid()));
    // The maker's own pointer is the object itself.
    EXPECT_EQ(::CoQueryProxyBlanket(policy.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              E_NOINTERFACE);

    CComPtrT<IGlobalInterfaceTable> table;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IGlobalInterfaceTable, table.PutVoid()));
    DWORD dwCookie = 0;
    ASSERT_HRESULT_SUCCEEDED(table.Get()->RegisterInterfaceInGlobal(policy.Get(), IID_INetFwPolicy2, &dwCookie));
    folder.Standin().ClearLog();

    CMtaOutcome outcome;
    CUniqueHandle hDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(hDone.IsValid());
    std::thread mta([&] {
        UseFromMta(table.Get(), dwCookie, &outcome);
        ::SetEvent(hDone.Get());
    });
    // The call through the proxy runs here, in the maker's STA: serve it.
    HANDLE hWaitFor = hDone.Get();
    DWORD dwIndex = 0;
    const HRESULT hrWait = ::CoWaitForMultipleHandles(0, 60000, 1, &hWaitFor, &dwIndex);
    mta.join();
    ASSERT_EQ(hrWait, S_OK) << "the MTA thread did not end";
    EXPECT_HRESULT_SUCCEEDED(table.Get()->RevokeInterfaceFromGlobal(dwCookie));

    ASSERT_HRESULT_SUCCEEDED(outcome.hrGet);
    EXPECT_EQ(outcome.hrBlanket, S_OK) << "the MTA's pointer is not a proxy";
    EXPECT_HRESULT_SUCCEEDED(outcome.hrCall);
    EXPECT_EQ(outcome.lMask, 6);
    const std::vector<std::wstring> log = folder.Log();
    ASSERT_FALSE(log.empty());
    // "apt=STA" or "apt=MAINSTA"; from the MTA directly it would be "apt=MTA".
    EXPECT_NE(log.front().find(L"STA"), std::wstring::npos) << "the call did not run in the maker's STA";
}
