#include "PolicyFixture.h"

#include <functional>
#include <thread>

#include "TestPaths.h"

void PolicyTest::SetUp()
{
    ASSERT_HRESULT_SUCCEEDED(m_apartment.Result());
    ASSERT_HRESULT_SUCCEEDED(Standin::Reset(m_strState));
}

HRESULT PolicyTest::Create(INetFwPolicy2Ptr& pPolicy)
{
    // operator& of the smart pointer releases what it held and gives its slot
    return ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                              reinterpret_cast<void**>(&pPolicy));
}

INetFwPolicy2Ptr PolicyTest::CreateOrFail()
{
    INetFwPolicy2Ptr pPolicy;
    const HRESULT hr = Create(pPolicy);
    EXPECT_EQ(hr, S_OK) << "is the stand-in registered in this prefix?";
    return pPolicy;
}

void PolicyTest::Store(const Standin::CState& state)
{
    ASSERT_HRESULT_SUCCEEDED(Standin::Save(m_strState, state));
}

Standin::CState PolicyTest::Stored()
{
    Standin::CState state;
    EXPECT_HRESULT_SUCCEEDED(Standin::Load(m_strState, &state));
    return state;
}

std::vector<std::wstring> PolicyTest::Log()
{
    std::vector<std::wstring> lines;
    EXPECT_HRESULT_SUCCEEDED(Standin::ReadLog(m_strState, &lines));
    return lines;
}

void PolicyTest::ClearLog() { ASSERT_HRESULT_SUCCEEDED(Standin::ClearLog(m_strState)); }

DWORD PolicyTest::RunTool(const std::wstring& strArgs)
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
