#include "StandinPolicyFixture.h"

#include <functional>
#include <thread>

#include "TestPaths.h"

void StandinPolicyTest::SetUp()
{
    ASSERT_HRESULT_SUCCEEDED(m_apartment.Result());
}

HRESULT StandinPolicyTest::Create(INetFwPolicy2Ptr& pPolicy)
{
    // operator& of the smart pointer releases what it held and gives its slot
    return ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                              reinterpret_cast<void**>(&pPolicy));
}

INetFwPolicy2Ptr StandinPolicyTest::CreateOrFail()
{
    INetFwPolicy2Ptr pPolicy;
    const HRESULT hr = Create(pPolicy);
    EXPECT_EQ(hr, S_OK) << "is the stand-in registered in this prefix?";
    return pPolicy;
}

DWORD StandinPolicyTest::RunTool(const std::wstring& strArgs)
{
    CChildProcess tool;
    if (!tool.Start(kFwstatePath, L"fwstate " + strArgs))
        return kNoExit;
    return tool.Wait();
}

void MakeList(const std::vector<std::wstring>& names, CUniqueVariant* pvar, LONG lLowerBound)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::MakeListVariant(Standin::Names(names, lLowerBound), pvar->Put()));
}

void RunOnThread(DWORD dwCoInit, const std::function<void()>& fn)
{
    std::thread thread([&] {
        if (dwCoInit == kNoCom)
        {
            fn();
            return;
        }
        CComApartment apartment(dwCoInit);
        ASSERT_HRESULT_SUCCEEDED(apartment.Result());
        fn();
    });
    thread.join();
}
